import { describe, expect, it } from "vitest";
import { dateFromDigits, digitsFromTyping, formatDateDigits, sanitizeDateDigits } from "./date-digits";
import { formatFilterLabel } from "./filter-pill";
import { metricBarTint } from "./metric-card";
import { pageRange } from "./table-pagination";
import { errorDescription, toastTiming } from "./toast";

describe("typed dates", () => {
  it.each([
    ["35", "3"],
    ["00", "0"],
    ["3113", "311"],
    ["4", ""],
    ["0", "0"],
    ["3012", "3012"],
    ["3200", "3"],
    ["1020", "10"],
    ["1012", "1012"],
    ["10001999", "100"],
    ["31122025", "31122025"],
    ["29029999", "29029999"],
  ])("sanitizeDateDigits(%j) keeps %j", (typed, kept) => {
    expect(sanitizeDateDigits(typed)).toBe(kept);
  });

  it("inserts slashes after the day and month and caps the digits at eight", () => {
    expect(["3", "31", "311", "3112", "311220", "31122025"].map(formatDateDigits)).toEqual([
      "3",
      "31",
      "31/1",
      "31/12",
      "31/12/20",
      "31/12/2025",
    ]);
    expect(digitsFromTyping("31/12/20251")).toBe("31122025");
  });

  it("only turns eight digits of a real day into a date", () => {
    expect(dateFromDigits("29022024")?.getDate()).toBe(29);
    expect(dateFromDigits("29022025")).toBeNull();
    expect(dateFromDigits("3102202")).toBeNull();
  });
});

describe("small kit helpers", () => {
  it.each([
    ["all", "All"],
    ["low_stock", "Low Stock"],
    ["out_of_stock", "Out Of Stock"],
    ["expired", "Expired"],
  ])("formatFilterLabel(%j) is %j", (value, label) => {
    expect(formatFilterLabel(value)).toBe(label);
  });

  it("gives the page range, with 0 as the first item of an empty list", () => {
    expect(pageRange(3, 50, 120)).toEqual({ first: 101, last: 120 });
    expect(pageRange(1, 50, 0)).toEqual({ first: 0, last: 0 });
    expect(pageRange(2, 10, 20)).toEqual({ first: 11, last: 20 });
  });

  it("drives the toast bar only for finite durations", () => {
    expect(toastTiming(6000).style).toEqual({ "--toast-timer-duration": "6000ms" });
    expect(toastTiming(Infinity)).toEqual({ duration: Infinity, style: {}, className: "toast-no-timer" });
  });

  it.each([
    [new Error("Disk full"), "Disk full"],
    [new Error("  "), undefined],
    ["UNIQUE constraint failed", "UNIQUE constraint failed"],
    ["", undefined],
    [{ message: "not an error" }, undefined],
    [null, undefined],
  ])("errorDescription(%j) is %j", (value, description) => {
    expect(errorDescription(value)).toBe(description);
  });

  it("tints metric bars after the first colour word of the icon class", () => {
    expect(metricBarTint("text-emerald-500")).toBe("bg-emerald-500/30");
    expect(metricBarTint("text-destructive bg-primary")).toBe("bg-destructive/30");
    expect(metricBarTint("text-red-600")).toBe("bg-red-500/30");
    expect(metricBarTint("text-muted-foreground")).toBe("bg-muted-foreground/25");
  });
});
