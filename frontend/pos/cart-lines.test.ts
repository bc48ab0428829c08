import { describe, expect, it } from "vitest";
import {
  buildNewCartItem,
  buildNewServiceCartItem,
  repriceCartFromCatalog,
  resetToListPrices,
  withUnitPrice,
} from "./cart-lines";
import type { CartLine } from "./cart-types";
import { product } from "./test-fixtures";

describe("building lines", () => {
  it("copies the product at its list price", () => {
    expect(buildNewCartItem(product())).toMatchObject({
      id: "p-1",
      name: "paracetamol 500mg",
      unit_price: 100,
      original_unit_price: 100,
      cost_price: 60,
      stock: 3,
      quantity: 1,
      subtotal: 100,
    });
  });

  it("takes a spot-sourced quantity and price, keeping the list price and default sourcing", () => {
    const line = buildNewCartItem(product({ unit_price: 99.99 }), { isSpotSourced: true, quantity: 3, sellingPrice: 120.5 });
    expect(line).toMatchObject({
      quantity: 3,
      unit_price: 120.5,
      original_unit_price: 99.99,
      subtotal: 361.5,
      is_spot_sourced: true,
      sourcing_cost: 60,
      sourcing_payment_source: "cash_drawer",
      sourcing_partner: "",
    });
    expect(buildNewCartItem(product(), { quantity: 0, sellingPrice: -5 })).toMatchObject({ quantity: 1, unit_price: 0, subtotal: 0 });
  });

  it("makes a service line without stock or cost", () => {
    expect(buildNewServiceCartItem({ id: "s-1", name: "injection", category: "clinic", code: "SRV1", price: -10 }, 0)).toEqual({
      id: "s-1",
      name: "injection",
      generic_name: "clinic",
      category_id: "clinic",
      strength: "",
      barcode: "SRV1",
      unit_price: 0,
      original_unit_price: 0,
      cost_price: 0,
      stock: null,
      quantity: 1,
      subtotal: 0,
      item_type: "service",
      is_spot_sourced: false,
    });
  });

  it("never prices a line below 0", () => {
    expect(withUnitPrice(buildNewCartItem(product()), -1)).toMatchObject({ unit_price: 0, subtotal: 0 });
  });
});

describe("repricing from the catalog", () => {
  const line = (overrides: Partial<CartLine> = {}): CartLine => ({ ...buildNewCartItem(product()), quantity: 2, subtotal: 200, ...overrides });

  it("keeps a markup on top of the new list price and names the line", () => {
    const marked = line({ unit_price: 110, subtotal: 220 });
    const result = repriceCartFromCatalog([marked], [product({ unit_price: 120 })]);
    expect(result.cart[0]).toMatchObject({ original_unit_price: 120, unit_price: 130, subtotal: 260 });
    expect(result.repricedNames).toEqual(["paracetamol 500mg"]);
  });

  it("keeps a price cut and never goes below 0", () => {
    const cut = line({ unit_price: 40, subtotal: 80 });
    expect(repriceCartFromCatalog([cut], [product({ unit_price: 30 })]).cart[0]).toMatchObject({ unit_price: 0, subtotal: 0 });
  });

  it("updates a cost change without naming the line", () => {
    const result = repriceCartFromCatalog([line()], [product({ cost_price: 65 })]);
    expect(result.cart[0]).toMatchObject({ cost_price: 65, unit_price: 100 });
    expect(result.repricedNames).toEqual([]);
  });

  it("gives back the same cart when nothing moved beyond a tenth of a cent", () => {
    const cart = [line(), buildNewServiceCartItem({ id: "s-1", name: "scan", price: 50 })];
    const catalog = [product({ unit_price: 100.0004, cost_price: 60.0009 }), product({ id: "s-1", unit_price: 1 })];
    expect(repriceCartFromCatalog(cart, catalog).cart).toBe(cart);
  });

  it("reprices a spot half by its product id and leaves unknown products alone", () => {
    const spot = line({ id: "p-1:spot_sourced", product_id: "p-1", is_spot_sourced: true });
    const unknown = line({ id: "p-9", name: "gone" });
    const result = repriceCartFromCatalog([spot, unknown], [product({ unit_price: 150 })]);
    expect(result.cart[0]).toMatchObject({ unit_price: 150, original_unit_price: 150 });
    expect(result.cart[1]).toBe(unknown);
  });

  it("puts every line back at its list price", () => {
    const [a, b] = resetToListPrices([line({ unit_price: 130, subtotal: 260 }), line({ id: "p-2", unit_price: 0, subtotal: 0 })]);
    expect([a.unit_price, a.subtotal, b.unit_price, b.subtotal]).toEqual([100, 200, 100, 200]);
  });
});
