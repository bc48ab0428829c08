import { describe, expect, it } from "vitest";
import { applySpotSourcingConfig, buildNewCartItem, buildNewServiceCartItem } from "./cart-lines";
import { product } from "./test-fixtures";
import {
  spotSourcingFigures,
  spotSourcingResult,
  spotSourcingStart,
  updateCartSpotSourcing,
  type SpotSourcingInput,
} from "./spot-sourcing";

const shelfLine = (quantity: number) => ({ ...buildNewCartItem(product({ unit_price: 1000, cost_price: 600, stock: 3 })), quantity, subtotal: 1000 * quantity });
const service = buildNewServiceCartItem({ id: "s-1", name: "Delivery", price: 200 });

describe("updateCartSpotSourcing", () => {
  const config = { sourcingCost: 900, paymentSource: "external" as const, partner: "Kiosk 4", quantity: 2, sellingPrice: 1200 };

  it("splits a line of 5 with 3 on the shelf into a shelf line and a spot line at the end", () => {
    const { cart } = updateCartSpotSourcing([shelfLine(5), service], "p-1", config, 3, false, false, {
      split: true,
      shelfQuantity: 3,
      spotQuantity: 2,
    });
    expect(cart.map((line) => [line.id, line.product_id, line.quantity, line.unit_price, line.subtotal, line.is_spot_sourced])).toEqual([
      ["s-1", undefined, 1, 200, 200, false],
      ["p-1", "p-1", 3, 1000, 3000, undefined],
      ["p-1:spot_sourced", "p-1", 2, 1200, 2400, true],
    ]);
    expect(cart[2]).toMatchObject({ sourcing_cost: 900, sourcing_payment_source: "external", sourcing_partner: "Kiosk 4" });
  });

  it("sources the whole line outside without a split", () => {
    const { cart } = updateCartSpotSourcing([shelfLine(5)], "p-1", { ...config, quantity: 5 }, 3, false, false);
    expect(cart).toHaveLength(1);
    expect(cart[0]).toMatchObject({ id: "p-1", quantity: 5, unit_price: 1200, subtotal: 6000, is_spot_sourced: true, sourcing_cost: 900 });
  });

  it.each([
    ["caps a spot line at the shelf stock, at list price", 3, false, false, { quantity: 3, unit_price: 1000 }],
    ["keeps the quantity when selling without stock is allowed", 3, true, false, { quantity: 5, unit_price: 1000 }],
    ["keeps the reseller's price in a reseller sale", 3, false, true, { quantity: 3, unit_price: 1200 }],
  ])("Revert to Shelf %s", (_, stock, oversell, reseller, expected) => {
    const spot = applySpotSourcingConfig(shelfLine(5), { ...config, quantity: 5 });
    const { cart, removedName } = updateCartSpotSourcing([spot], "p-1", null, stock, oversell, reseller);
    expect(removedName).toBeNull();
    expect(cart[0]).toMatchObject(expected);
    expect(cart[0]).not.toHaveProperty("is_spot_sourced");
    expect(cart[0]).not.toHaveProperty("sourcing_cost");
  });

  it("Revert to Shelf removes a spot half, and a line the shelf cannot supply", () => {
    const split = updateCartSpotSourcing([shelfLine(5)], "p-1", config, 3, false, false, { split: true, shelfQuantity: 3, spotQuantity: 2 }).cart;
    const afterHalf = updateCartSpotSourcing(split, "p-1:spot_sourced", null, 3, false, false);
    expect(afterHalf).toEqual({ cart: [split[0]], removedName: "paracetamol 500mg" });

    const spot = applySpotSourcingConfig(shelfLine(2), config);
    expect(updateCartSpotSourcing([spot], "p-1", null, 0, false, false)).toEqual({ cart: [], removedName: "paracetamol 500mg" });
    expect(updateCartSpotSourcing([{ ...spot, name: "" }], "p-1", null, 0, false, false).removedName).toBe("Item");
  });
});

describe("the sourcing dialog's figures", () => {
  const input = (overrides: Partial<SpotSourcingInput>): SpotSourcingInput => ({ cost: "0", price: "0", quantity: "1", allocation: "split", ...overrides });

  it("profit and margin without a split", () => {
    const start = spotSourcingStart({ product: product({ unit_price: 1000, cost_price: 800, stock: 0 }) });
    const figures = spotSourcingFigures(start, input({ cost: "800", price: "1000", quantity: "2" }));
    expect(figures).toMatchObject({ offersAllocation: false, spotQuantity: 2, estimatedProfit: 400, margin: 20 });
  });

  it("profit over the shelf part at list and the spot part at the dialog's price when splitting", () => {
    const start = spotSourcingStart({ line: shelfLine(5) });
    expect(start).toMatchObject({ listPrice: 1000, defaultCost: 600, shelfStock: 3, quantity: 5 });
    const split = spotSourcingFigures(start, input({ cost: "900", price: "1200", quantity: "5" }));
    expect(split).toMatchObject({ offersAllocation: true, splitting: true, shelfQuantity: 3, spotQuantity: 2, estimatedProfit: 1800, margin: 25 });
    expect(spotSourcingResult(split, "cash_drawer", "  ").split).toEqual({ split: true, shelfQuantity: 3, spotQuantity: 2 });

    const outside = spotSourcingFigures(start, input({ cost: "900", price: "1200", quantity: "5", allocation: "all_outside" }));
    expect(outside).toMatchObject({ splitting: false, shelfQuantity: 0, spotQuantity: 5, estimatedProfit: 1500 });
    expect(spotSourcingResult(outside, "external", " Kiosk ")).toEqual({
      config: { isSpotSourced: true, sourcingCost: 900, paymentSource: "external", partner: "Kiosk", quantity: 5, sellingPrice: 1200 },
      split: null,
    });
  });

  it("reads unparseable figures as 0 (quantity 1) and offers no split for a line already spot-sourced", () => {
    const start = spotSourcingStart({ line: { ...shelfLine(5), is_spot_sourced: true, sourcing_cost: 700 } });
    expect(start).toMatchObject({ defaultCost: 700, alreadySpotSourced: true });
    expect(spotSourcingFigures(start, input({ cost: "x", price: "-5", quantity: "0" }))).toMatchObject({
      cost: 0,
      price: 0,
      quantity: 1,
      offersAllocation: false,
      margin: 0,
    });
    expect(spotSourcingStart({ product: { id: "x", name: "", unit_price: Number.NaN, stock: null } })).toMatchObject({
      name: "Product",
      listPrice: 0,
      shelfStock: 0,
    });
  });
});
