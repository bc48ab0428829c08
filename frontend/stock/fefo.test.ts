import { afterEach, describe, expect, it } from "vitest";
import { execute, query } from "@/data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { FEFO_ORDER_SQL, SELLABLE_SQL, utcDate } from "./fefo";
import { daysFromToday } from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => test?.cleanup());

type BatchRow = { id: string; expiry_date: string | null; created_at?: string; quantity?: number; is_active?: number; _deleted?: number };

async function layBatches(batches: readonly BatchRow[]): Promise<void> {
  for (const b of batches) {
    await execute(
      "INSERT INTO stock_batches (id, product_id, expiry_date, created_at, quantity, is_active, _deleted) VALUES (?, 'p', ?, ?, ?, ?, ?)",
      [b.id, b.expiry_date, b.created_at ?? "2026-01-01T00:00:00Z", b.quantity ?? 5, b.is_active ?? 1, b._deleted ?? 0],
    );
  }
}

describe.each(ENGINES)("the batch rules in SQL on the %s engine", (engine) => {
  it("orders dated batches first by date, then undated ones (NULL or empty) by age", async () => {
    test = createTestDatabase(engine);
    await layBatches([
      { id: "undated-new", expiry_date: null, created_at: "2026-03-01T00:00:00Z" },
      { id: "empty-old", expiry_date: "", created_at: "2026-01-01T00:00:00Z" },
      { id: "late", expiry_date: "2031-05-01", created_at: "2026-01-01T00:00:00Z" },
      { id: "early-new", expiry_date: "2030-01-10", created_at: "2026-02-01T00:00:00Z" },
      { id: "early-old", expiry_date: "2030-01-10", created_at: "2026-01-15T00:00:00Z" },
      { id: "undated-old", expiry_date: null, created_at: "2026-01-02T00:00:00Z" },
    ]);
    const rows = await query<{ id: string }>(`SELECT id FROM stock_batches b ORDER BY ${FEFO_ORDER_SQL}`);
    expect(rows.map((row) => row.id)).toEqual(["early-old", "early-new", "late", "empty-old", "undated-old", "undated-new"]);
  });

  it("sells only live, active batches that hold stock and expire after today", async () => {
    test = createTestDatabase(engine);
    await layBatches([
      { id: "expires tomorrow", expiry_date: daysFromToday(1) },
      { id: "expires today", expiry_date: daysFromToday(0) },
      { id: "expired", expiry_date: daysFromToday(-30) },
      { id: "undated", expiry_date: null },
      { id: "empty expiry", expiry_date: "" },
      { id: "empty batch", expiry_date: null, quantity: 0 },
      { id: "inactive", expiry_date: null, is_active: 0 },
      { id: "deleted", expiry_date: null, _deleted: 1 },
    ]);
    const rows = await query<{ id: string }>(`SELECT id FROM stock_batches b WHERE ${SELLABLE_SQL} ORDER BY id`);
    expect(rows.map((row) => row.id)).toEqual(["empty expiry", "expires tomorrow", "undated"]);
  });
});

it("takes today as the UTC date, not the local one", () => {
  // 00:30 on the 15th in Lagos (UTC+1) is still the 14th in UTC.
  expect(utcDate(new Date("2027-06-14T23:30:00Z"))).toBe("2027-06-14");
});
