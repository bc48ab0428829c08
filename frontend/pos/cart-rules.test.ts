import { describe, expect, it } from "vitest";
import { buildNewCartItem } from "./cart-lines";
import { product } from "./test-fixtures";
import { addProductToCart, addServiceToCart, changeCartQuantity, removeCartLine, undoRemoval, type CartRuleContext } from "./cart-rules";
import type { CartProduct } from "./cart-types";

function rules(products: CartProduct[], overrides: Partial<CartRuleContext> = {}): CartRuleContext {
  return {
    allowSaleWithoutStock: false,
    canSeeQuantities: true,
    products,
    displayName: (name) => name.toUpperCase(),
    ...overrides,
  };
}

describe("adding a product", () => {
  it.each([
    { case: "in stock", stock: 3, allow: false, options: undefined, tone: "success", text: "PARACETAMOL 500MG added to cart" },
    { case: "out of stock", stock: 0, allow: false, options: undefined, tone: "error", text: "This item is out of stock" },
    {
      case: "out of stock, oversell allowed",
      stock: 0,
      allow: true,
      options: undefined,
      tone: "warning",
      text: "Nothing in stock. 1 will be recorded as owed until stock is received.",
    },
    {
      case: "out of stock, spot-sourced",
      stock: 0,
      allow: false,
      options: { isSpotSourced: true, quantity: 2, sellingPrice: 150 },
      tone: "success",
      text: "PARACETAMOL 500MG added as spot-sourced",
    },
  ] as const)("$case", ({ stock, allow, options, tone, text }) => {
    const item = product({ stock });
    const change = addProductToCart([], item, options, rules([item], { allowSaleWithoutStock: allow }));
    expect(change.notice).toEqual({ tone, text });
    expect(change.cart?.length ?? 0).toBe(tone === "error" ? 0 : 1);
  });

  it("raises an existing line within stock and refuses beyond it", () => {
    const item = product({ stock: 2 });
    const context = rules([item]);
    const once = addProductToCart([buildNewCartItem(item)], item, undefined, context);
    expect(once.cart?.[0]).toMatchObject({ quantity: 2, subtotal: 200 });
    expect(once.notice).toBeUndefined();
    const refused = addProductToCart(once.cart!, item, undefined, context);
    expect(refused).toEqual({ notice: { tone: "warning", text: "Insufficient stock — only 2 units available" } });
  });

  it("turns an existing line spot-sourced with the options' quantity, else one more", () => {
    const item = product({ stock: 0 });
    const cart = [{ ...buildNewCartItem(item), quantity: 2, subtotal: 200 }];
    const context = rules([item]);
    expect(addProductToCart(cart, item, { isSpotSourced: true, sellingPrice: 140 }, context).cart?.[0]).toMatchObject({
      quantity: 3,
      unit_price: 140,
      subtotal: 420,
      is_spot_sourced: true,
    });
    expect(addProductToCart(cart, item, { isSpotSourced: true, quantity: 5 }, context).cart?.[0].quantity).toBe(5);
  });
});

describe("changing a quantity", () => {
  const item = product({ stock: 3 });
  const cart = [{ ...buildNewCartItem(item), quantity: 2, subtotal: 200 }];

  it("warns once, on crossing the stock, when overselling is allowed", () => {
    const crossing = changeCartQuantity(cart, "p-1", 5, rules([item], { allowSaleWithoutStock: true }));
    expect(crossing.cart?.[0]).toMatchObject({ quantity: 5, subtotal: 500 });
    expect(crossing.notice).toEqual({
      tone: "warning",
      text: "Only 3 in stock. 2 will be recorded as owed until stock is received.",
    });
    const further = changeCartQuantity(crossing.cart!, "p-1", 6, rules([item], { allowSaleWithoutStock: true }));
    expect(further.cart?.[0].quantity).toBe(6);
    expect(further.notice).toBeUndefined();
  });

  it("hides the numbers from staff who may not see them", () => {
    const change = changeCartQuantity(cart, "p-1", 5, rules([item], { allowSaleWithoutStock: true, canSeeQuantities: false }));
    expect(change.notice?.text).toBe("More than the recorded stock. The extra will be recorded as owed.");
    const refused = changeCartQuantity(cart, "p-1", 5, rules([item], { canSeeQuantities: false }));
    expect(refused).toEqual({ notice: { tone: "warning", text: "Not enough stock for that quantity" } });
  });

  it("lets spot-sourced and service lines take any quantity", () => {
    const spot = [{ ...cart[0], is_spot_sourced: true }];
    expect(changeCartQuantity(spot, "p-1", 9, rules([item])).cart?.[0].quantity).toBe(9);
    const service = addServiceToCart([], { id: "s-1", name: "consultation", price: 2500 }, 1, rules([])).cart!;
    expect(changeCartQuantity(service, "s-1", 4, rules([])).cart?.[0]).toMatchObject({ quantity: 4, subtotal: 10000 });
    const again = addServiceToCart(service, { id: "s-1", name: "consultation", price: 2500 }, 2, rules([]));
    expect(again.cart).toMatchObject([{ quantity: 3, subtotal: 7500 }]);
    expect(again.notice).toBeUndefined();
  });

  it("removes the line at 0, and undo puts it back once", () => {
    const other = buildNewCartItem(product({ id: "p-2", name: "vitamin c" }));
    const change = changeCartQuantity([...cart, other], "p-1", 0, rules([item]));
    expect(change.cart).toEqual([other]);
    expect(change.notice).toEqual({ tone: "success", text: "PARACETAMOL 500MG removed from cart" });
    const undone = undoRemoval(change.cart!, change.removed!);
    expect(undone.map((line) => line.id)).toEqual(["p-2", "p-1"]);
    expect(undoRemoval(undone, change.removed!)).toBe(undone);
    expect(removeCartLine(undone, "missing", rules([]))).toEqual({});
  });
});
