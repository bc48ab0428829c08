import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import {
  adjustmentSourceLabel,
  buildAdjustmentReason,
  computeStockAfter,
  resolveAdjustmentDelta,
} from "./adjustment-reasons";
import { filterAdjustmentGroups, groupAdjustmentMovements, type AdjustmentMovement } from "./adjustment-groups";
import { utcDate } from "./fefo";
import { parseAdjustmentReason } from "./movement-display";
import { getStockMovements } from "./movement-lists";
import { getProductsMovedBy, STOCK_ADJUSTMENT_PERFORMER_REQUIRED, submitStockAdjustment } from "./stock-adjustments";
import { addProduct, batchQuantity, closeShop, daysFromToday, movementsOf, openShop, receiveBatch } from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe.each(ENGINES)("stock adjustments on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("takes a removal first expiry first under one reference, listed as one record", async () => {
    const product = await addProduct("Amoxil");
    const a = await receiveBatch(product, { units: 3, expiry: "2030-01-10" });
    const b = await receiveBatch(product, { units: 10, expiry: "2031-01-10" });
    const reason = buildAdjustmentReason("damage", "broken in transit ");
    const ref = await submitStockAdjustment([{ productId: product, delta: resolveAdjustmentDelta("damage", 5, 13) }], { reason, performedBy: "cashier-1" });

    expect((await movementsOf(ref)).map((m) => [m.stock_batch_id, m.quantity, m.movement_type, m.reference_type, m.reason])).toEqual([
      [a, -3, "adjustment", "stock_adjustment", "Damage — broken in transit"],
      [b, -2, "adjustment", "stock_adjustment", "Damage — broken in transit"],
    ]);
    expect([await batchQuantity(a), await batchQuantity(b)]).toEqual([0, 8]);

    const [record, ...others] = groupAdjustmentMovements((await getStockMovements()).data);
    expect(others).toEqual([]);
    expect(record).toMatchObject({ referenceId: ref, netQuantity: -5, itemCount: 1, reason: "Damage", note: "broken in transit", products: ["amoxil"] });
    expect(adjustmentSourceLabel(record.source)).toBe("Quick adjustment");
  });

  it("puts what sellable batches cannot cover on the batch updated last before the removal, expired included", async () => {
    const product = await addProduct("Ventolin");
    const sellable = await receiveBatch(product, { units: 5, expiry: daysFromToday(200) });
    const expired = await receiveBatch(product, { units: 4, expiry: daysFromToday(-20) });
    await execute("UPDATE stock_batches SET updated_at = ? WHERE id = ?", [new Date(Date.now() + 60_000).toISOString(), expired]);
    const ref = await submitStockAdjustment([{ productId: product, delta: -8 }], { reason: "Loss", performedBy: "cashier-1" });
    expect((await movementsOf(ref)).map((m) => [m.stock_batch_id, m.quantity])).toEqual([
      [sellable, -5],
      [expired, -3],
    ]);
  });

  it("receives into a new batch named after today when the product has none, and moves nothing for a removal without batches", async () => {
    const received = await addProduct("Zinc");
    const empty = await addProduct("Iron");
    const ref = await submitStockAdjustment(
      [
        { productId: received, delta: 4, unitCost: 250 },
        { productId: empty, delta: -2 },
        { productId: empty, delta: 0 },
      ],
      { reason: "Receive items", performedBy: "cashier-1" },
    );
    expect(await query("SELECT batch_number, quantity, cost_price FROM stock_batches WHERE product_id = ?", [received])).toEqual([
      { batch_number: `ADJ-${utcDate()}`, quantity: 4, cost_price: 250 },
    ]);
    expect((await movementsOf(ref)).map((m) => [m.quantity, m.unit_cost])).toEqual([[4, 250]]);
    expect([...(await getProductsMovedBy(ref))]).toEqual([received]);
  });

  it("refuses an adjustment without a performer and writes nothing", async () => {
    const product = await addProduct("Zinc");
    await expect(submitStockAdjustment([{ productId: product, delta: 3 }], { reason: "Receive items", performedBy: null })).rejects.toThrow(
      STOCK_ADJUSTMENT_PERFORMER_REQUIRED,
    );
    expect(await query("SELECT COUNT(*) AS n FROM stock_movements")).toEqual([{ n: 0 }]);
  });
});

describe("adjustment reasons", () => {
  it.each([
    ["damage", 5, 10, -5],
    ["loss", -4, 10, -4],
    ["receive_items", 4, 0, 4],
    ["inventory_count", 7, 10, -3],
    ["inventory_count", 12, 10, 2],
    ["inventory_count", 0, 10, -10],
  ])("%s of %d against %d is %d", (reason, quantity, current, delta) => {
    expect(resolveAdjustmentDelta(reason, quantity, current)).toBe(delta);
  });

  it("stores the label with the trimmed note and reads it back", () => {
    expect(buildAdjustmentReason("damage", "  ")).toBe("Damage");
    expect(buildAdjustmentReason("custom", "x")).toBe("custom — x");
    expect(parseAdjustmentReason(buildAdjustmentReason("loss", "shelf — back"))).toEqual({ reason: "Loss", note: "shelf — back" });
    expect(computeStockAfter(3, -5)).toBe(0);
  });
});

describe("adjustment records", () => {
  const movement = (id: string, fields: Partial<AdjustmentMovement>): AdjustmentMovement => ({
    id,
    product_name: "amoxil",
    performed_by_name: null,
    movement_type: "adjustment",
    reference_type: "stock_adjustment",
    quantity: -1,
    ...fields,
  });

  it("leaves owed, settled and imported stock out and groups the rest by reference", () => {
    const groups = groupAdjustmentMovements([
      movement("owed", { reference_type: "backorder", reference_id: "r1" }),
      movement("settled", { reference_type: "backorder_settlement", reference_id: "r2" }),
      movement("import", { reference_type: "import", reference_id: "r3" }),
      movement("legacy", { reference_type: "stock_audit", reason: "Bulk import stock update", reference_id: "r4" }),
      movement("sale", { movement_type: "sale", reference_id: "r5" }),
      movement("a", { reference_id: "adj", movement_date: "2025-03-01 10:00:00", product_id: "p1" }),
      movement("b", { reference_id: "adj", movement_date: "2025-03-01T09:00:00Z", product_id: "p2", product_name: "zinc" }),
      movement("loose", { created_at: "2025-03-02T08:00:00Z", reason: "Loss" }),
    ]);
    expect(groups.map((g) => [g.referenceId, g.itemCount, g.netQuantity, g.startDate, g.date, g.performedBy])).toEqual([
      ["movement:loose", 1, -1, "2025-03-02T08:00:00.000Z", "2025-03-02T08:00:00.000Z", "System"],
      ["adj", 2, -2, "2025-03-01T09:00:00.000Z", "2025-03-01T10:00:00.000Z", "System"],
    ]);
    expect(groups[1].products).toEqual(["amoxil", "zinc"]);
  });

  it("filters by search, reason and an overlapping date span", () => {
    const [spanning, later] = groupAdjustmentMovements([
      movement("a", { reference_id: "ADJ-1", reason: "Damage", movement_date: "2025-02-28T10:00:00Z" }),
      movement("b", { reference_id: "ADJ-1", reason: "Damage", movement_date: "2025-03-02T10:00:00Z" }),
      movement("c", { reference_id: "ADJ-2", reason: "Loss", product_name: "zinc", movement_date: "2025-03-05T10:00:00Z" }),
    ]).sort((x, y) => x.referenceId.localeCompare(y.referenceId));
    const ids = (filter: Parameters<typeof filterAdjustmentGroups>[1]) => filterAdjustmentGroups([spanning, later], filter).map((g) => g.referenceId);
    expect(ids({ from: "2025-03-01", to: "2025-03-01" })).toEqual(["ADJ-1"]);
    expect(ids({ search: " ZIN " })).toEqual(["ADJ-2"]);
    expect(ids({ search: "adj-1" })).toEqual(["ADJ-1"]);
    expect(ids({ reason: "damage" })).toEqual(["ADJ-1"]);
    expect(ids({ reason: "all", from: "2025-03-03" })).toEqual(["ADJ-2"]);
  });
});
