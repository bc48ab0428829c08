import { describe, expect, it, vi } from "vitest";
import type { QueueRow } from "../../data/change-queue";
import { conflictNoticeTexts } from "./conflict-notices";
import { cutBatches, mergeUpdates } from "./push-plan";
import { canonicaliseReason } from "./refusal-reasons";

let nextId = 1;
function row(table: string, recordId: string, payload: Record<string, unknown> = {}, operation: QueueRow["operation"] = "INSERT"): QueueRow {
  return {
    id: nextId++,
    table_name: table,
    record_id: recordId,
    operation,
    payload: JSON.stringify(payload),
    created_at: "2026-03-01T00:00:00.000Z",
    retry_count: 0,
    last_error: null,
    next_retry_at: null,
  };
}

const movement = (reference: string, type: string) => row("stock_movements", `m-${nextId}`, { reference_type: type, reference_id: reference });

/** 120 customer rows with the given rows put at the given 1-based positions. */
function rowsWith(placed: Partial<Record<number, QueueRow>>): QueueRow[] {
  return Array.from({ length: 120 }, (_, index) => placed[index + 1] ?? row("customers", `c-${index}`));
}

describe("batches", () => {
  it.each([
    { name: "plain", placed: {}, sizes: [50, 50, 20] },
    { name: "owed stock at 55 joins its sale's batch", placed: { 1: movement("s-1", "sale"), 55: movement("s-1", "backorder") }, sizes: [55, 50, 15] },
    { name: "owed stock at 61 stays out alone", placed: { 1: movement("s-1", "sale"), 61: movement("s-1", "backorder") }, sizes: [50, 50, 20] },
    {
      name: "owed stock at 61 joins behind one at 52",
      placed: { 1: movement("s-1", "sale"), 52: movement("s-1", "backorder"), 61: movement("s-1", "backorder") },
      sizes: [61, 50, 9],
    },
    { name: "another sale's owed stock stays out", placed: { 1: movement("s-1", "sale"), 55: movement("s-2", "backorder") }, sizes: [50, 50, 20] },
  ])("$name", ({ placed, sizes }) => {
    const batches = cutBatches(mergeUpdates(rowsWith(placed)));
    expect(batches.map((batch) => batch.length)).toEqual(sizes);
  });

  it("merges a record's UPDATE rows into the first, later values winning and the first version kept", () => {
    const insert = row("customers", "c-1", { id: "c-1" });
    const first = row("customers", "c-1", { name: "A", phone: "1", _version: 3 }, "UPDATE");
    const other = row("customers", "c-2", { name: "X", _version: 1 }, "UPDATE");
    const second = row("customers", "c-1", { name: "B", _version: 4 }, "UPDATE");
    const items = mergeUpdates([insert, first, other, second]);
    expect(items.map((item) => [item.row.record_id, item.queueIds, JSON.parse(item.row.payload!)])).toEqual([
      ["c-1", [insert.id], { id: "c-1" }],
      ["c-1", [first.id, second.id], { name: "B", phone: "1", _version: 3 }],
      ["c-2", [other.id], { name: "X", _version: 1 }],
    ]);
  });
});

describe("refusal reasons", () => {
  it.each([
    ["[REPORTED] version_conflict ", "version_conflict"],
    ["permission_denied", "permission_denied"],
    ["SQLSTATE[23000]: oops", "server_error"],
    ["Duplicate entry 'x' for key", "server_error"],
    ["FOREIGN KEY CONSTRAINT failed", "server_error"],
    ["Version_Conflict", "other"],
    ["", "other"],
  ])("%j is %s", (text, reason) => {
    expect(canonicaliseReason(text)).toBe(reason);
  });
});

describe("conflict notices", () => {
  const conflict = (table: string, reason = "version_conflict", operation = "UPDATE") => ({ table_name: table, record_id: "r", reason, operation });

  it("names each table, leaves out quiet ones, and sums up above five", () => {
    vi.spyOn(console, "info").mockImplementation(() => {});
    expect(
      conflictNoticeTexts([
        conflict("expenses"),
        conflict("loyalty_transactions"),
        conflict("feedback"),
        conflict("customers", "permission_denied"),
        conflict("sale_items"),
        conflict("sale_items", "version_conflict", "INSERT"),
      ]),
    ).toEqual([
      "A change to an expense could not be saved because the record changed since this edit. The server's current version was kept.",
      "A change to a loyalty transactions record could not be saved because the record changed since this edit. The server's current version was kept.",
      "A change to a sale items record could not be saved because the record changed since this edit. The server's current version was kept.",
    ]);
    expect(conflictNoticeTexts(Array.from({ length: 6 }, () => conflict("products")))).toEqual([
      "6 changes could not be saved because the records changed since those edits. The server's current versions were kept.",
    ]);
    expect(conflictNoticeTexts(Array.from({ length: 5 }, () => conflict("products")))).toHaveLength(5);
  });
});
