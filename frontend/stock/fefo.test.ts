import { describe, expect, it } from "vitest";
import { compareFefo, isSellable, utcDate } from "./fefo";

const batch = (name: string, expiry_date: string | null, created_at: string) => ({ name, expiry_date, created_at });

describe("first-expiry-first-out order", () => {
  it("puts dated batches first by date, then undated ones (NULL or empty) by age", () => {
    const batches = [
      batch("undated-new", null, "2026-03-01T00:00:00Z"),
      batch("empty-old", "", "2026-01-01T00:00:00Z"),
      batch("late", "2031-05-01", "2026-01-01T00:00:00Z"),
      batch("early-new", "2030-01-10", "2026-02-01T00:00:00Z"),
      batch("early-old", "2030-01-10", "2026-01-15T00:00:00Z"),
      batch("undated-old", null, "2026-01-02T00:00:00Z"),
    ];
    expect([...batches].sort(compareFefo).map((b) => b.name)).toEqual([
      "early-old",
      "early-new",
      "late",
      "empty-old",
      "undated-old",
      "undated-new",
    ]);
  });
});

describe("isSellable", () => {
  const today = "2027-06-15";
  const live = { quantity: 5, is_active: 1, _deleted: 0, created_at: null };
  it.each([
    ["expires tomorrow", { ...live, expiry_date: "2027-06-16" }, true],
    ["expires today", { ...live, expiry_date: "2027-06-15" }, false],
    ["expired", { ...live, expiry_date: "2027-01-01" }, false],
    ["undated", { ...live, expiry_date: null }, true],
    ["empty expiry", { ...live, expiry_date: "" }, true],
    ["empty batch", { ...live, expiry_date: null, quantity: 0 }, false],
    ["inactive", { ...live, expiry_date: null, is_active: 0 }, false],
    ["deleted", { ...live, expiry_date: null, _deleted: 1 }, false],
  ])("%s: %s", (_name, row, expected) => expect(isSellable(row, today)).toBe(expected));

  it("takes today as the UTC date, not the local one", () => {
    // 00:30 on the 15th in Lagos (UTC+1) is still the 14th in UTC.
    expect(utcDate(new Date("2027-06-14T23:30:00Z"))).toBe("2027-06-14");
  });
});
