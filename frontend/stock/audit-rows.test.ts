import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query, transaction } from "@/data/db";
import { ENGINES, type TestDatabase } from "@/data/testing/test-database";
import {
  ALL_AUDIT_CATEGORIES,
  auditExportFileName,
  buildAuditSheetRows,
  createCountSequencer,
  DEFAULT_AUDIT_LENS,
  describeAuditLens,
  recordCountEntry,
  selectAuditStatusItems,
  toStockAuditSubmissions,
  type AuditCountRow,
} from "./audit-rows";
import { mergeAuditSessionItems, toAuditSessionItem } from "./audit-session-items";
import { getProductStockQuantity } from "./batches";
import { applyStockDelta } from "./stock-delta";
import { submitStockAudit } from "./stock-audits";
import { addProduct, closeShop, daysFromToday, openShop, receiveBatch } from "./test-fixtures";

const row = (fields: Partial<AuditCountRow> = {}): AuditCountRow => ({ id: "p1", name: "amoxil", sku: "SKU-p1", category: "Antibiotics", systemQty: 12, ...fields });

describe("count sheet rules", () => {
  it.each([
    [{ ...DEFAULT_AUDIT_LENS }, "12 product(s)"],
    [{ category: "Crème & Co.", status: "differences", search: " amox " }, '3 of 12 product(s) · Category: Crème & Co. · Qty Differences · Search: "amox"'],
    [{ category: ALL_AUDIT_CATEGORIES, status: "uncounted", search: "" }, "3 of 12 product(s) · Not Counted"],
  ] as const)("describes the lens %o", (lens, text) => {
    expect(describeAuditLens(lens, 3, 12)).toBe(text);
  });

  it.each([
    ["Crème & Co.", "pdf", "StockAudit_2025-03-01_Creme-Co.pdf"],
    [ALL_AUDIT_CATEGORIES, "csv", "StockAudit_2025-03-01.csv"],
    ["--Syrups / Kids--", "xlsx", "StockAudit_2025-03-01_Syrups-Kids.xlsx"],
  ])("names the %s export", (category, extension, name) => {
    expect(auditExportFileName({ ...DEFAULT_AUDIT_LENS, category }, extension, new Date("2025-03-01T22:30:00Z"))).toBe(name);
  });

  it("keeps a row that matched when the lens changed while it is being counted", () => {
    const rows = [row({ id: "a" }), row({ id: "b", countedQty: 12, counted: true })];
    expect(selectAuditStatusItems(rows, "uncounted").map((r) => r.id)).toEqual(["a"]);
    expect(selectAuditStatusItems(rows, "uncounted", new Set(["b"])).map((r) => r.id)).toEqual(["a", "b"]);
  });

  it("keeps only the newest of two quick entries whose stock reads come back out of order", async () => {
    let rows = [row()];
    const update = (change: (r: AuditCountRow[]) => AuditCountRow[]) => (rows = change(rows));
    const reads: ((stock: number) => void)[] = [];
    const readStock = () => new Promise<number>((resolve) => reads.push(resolve));
    const sequencer = createCountSequencer();
    const first = recordCountEntry(sequencer, "p1", 5, { readStock, update });
    const second = recordCountEntry(sequencer, "p1", 6, { readStock, update });
    expect(rows[0]).toMatchObject({ countedQty: 6, counted: true });
    reads[1](9);
    await second;
    reads[0](12);
    await first;
    expect(rows[0]).toMatchObject({ countedQty: 6, systemQty: 9, baselineQty: 9 });

    // Clearing cancels the pending read; a tick alone counts the stock as read.
    const cleared = recordCountEntry(sequencer, "p1", 4, { readStock, update });
    sequencer.cancel("p1");
    reads[2](1);
    await cleared;
    expect(rows[0].baselineQty).toBe(9);
    const ticked = recordCountEntry(sequencer, "p1", undefined, { readStock, update });
    reads[3](8);
    await ticked;
    expect(rows[0]).toMatchObject({ countedQty: 8, systemQty: 8, baselineQty: 8 });
  });
});

describe("merging the session's items into this till's rows", () => {
  const item = (fields: Partial<ReturnType<typeof toAuditSessionItem>>) => ({ ...toAuditSessionItem(row()), ...fields });

  it.each([
    ["a counted item replaces an uncounted row, baseline included", row({ systemQty: 9 }), item({ counted: true, counted_quantity: 10, system_quantity: 12, counted_at: "2026-12-20T10:00:00Z", notes: "Shelf B" }), { countedQty: 10, systemQty: 12, baselineQty: 12, counted: true, reason: "Shelf B" }],
    ["an item without a count never replaces a counted row", row({ countedQty: 4, counted: true, countedAt: "2026-12-20T09:00:00Z" }), item({ counted: false, counted_quantity: null, counted_at: "2026-12-20T11:00:00Z" }), { countedQty: 4 }],
    ["an older session count leaves the row as it is", row({ countedQty: 4, counted: true, countedAt: "2026-12-20T11:00:00Z" }), item({ counted: true, counted_quantity: 7, counted_at: "2026-12-20T10:00:00Z" }), { countedQty: 4, systemQty: 12 }],
    ["a newer session count wins over a row without a count time", row({ countedQty: 4, counted: true }), item({ counted: true, counted_quantity: 7, counted_at: "2026-12-20T10:00:00Z" }), { countedQty: 7 }],
  ])("%s", (_case, before, sessionItem, expected) => {
    const [merged] = mergeAuditSessionItems([before], [sessionItem]);
    expect(merged).toMatchObject(expected);
  });
});

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

describe.each(ENGINES)("a count taken over on another till, on the %s engine", (engine) => {
  beforeEach(async () => {
    test = await openShop(engine);
  });

  it("is measured against the stock where it was counted", async () => {
    const product = await addProduct("amoxil");
    await receiveBatch(product, { units: 12, expiry: daysFromToday(200) });
    const catalog = [{ id: product, name: "amoxil", stock_quantity: 12, cost_price: 100, selling_price: 500 }];
    // Till A counts 10 against 12 and uploads its row.
    const [counted] = mergeAuditSessionItems(buildAuditSheetRows(catalog), [
      { ...toAuditSessionItem(buildAuditSheetRows(catalog)[0]), counted: true, counted_quantity: 10, counted_at: new Date().toISOString() },
    ]);
    const uploaded = toAuditSessionItem({ ...counted, baselineQty: 12 });
    // Three are sold; till B builds its sheet from the stock now and takes the count over.
    await transaction((tx) => applyStockDelta({ productId: product, delta: -3, unitCost: 100, reason: "sold", referenceId: "sale-1", referenceType: "sale", batchPrefix: "ADJ", performedBy: "u-1" }, tx));
    const onB = mergeAuditSessionItems(buildAuditSheetRows([{ ...catalog[0], stock_quantity: 9 }]), [uploaded]);
    const [audit] = await submitStockAudit(toStockAuditSubmissions(onB), "u-2");
    expect(await query("SELECT expected_quantity, actual_quantity, difference FROM stock_audits WHERE id = ?", [audit])).toEqual([
      { expected_quantity: 12, actual_quantity: 10, difference: -2 },
    ]);
    expect(await getProductStockQuantity(product)).toBe(7);
  });
});
