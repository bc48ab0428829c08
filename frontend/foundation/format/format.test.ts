import { afterEach, describe, expect, it, vi } from "vitest";
import {
  cn,
  formatCurrency,
  formatDateLong,
  formatDateSafe,
  formatDateTime,
  formatDateToDDMMYYYY,
  formatDistanceSafe,
  formatHeaderDate,
  formatMetricCurrency,
  getCurrencySymbol,
  getExpiryStatus,
  getLocalTodayDate,
  getUserInitials,
  isCfaSuffixCurrency,
  isNativeMobileApp,
  parseLocalDateOnly,
  pluralize,
  resolveCurrencyCode,
  setActiveCurrency,
  toUtcInstant,
} from "./index";

const NAIRA = "\u20a6";

afterEach(() => {
  setActiveCurrency(null);
  vi.useRealTimers();
});

describe("money", () => {
  it.each([
    [2468.5, undefined, `${NAIRA}2,468.5`],
    [1500, "ngn ", `${NAIRA}1,500`],
    [1500, "X-A-F", "1,500 F"],
    [12500, "XOF", "12,500 F"],
    [12500.7, "xaf", "12,501 F"],
    [1234.567, "NGN", `${NAIRA}1,234.57`],
    [-50, "NGN", `-${NAIRA}50`],
    [10, "USD", "US$10"],
    [10, "QQQ", `${NAIRA}10`],
    [10, "!!", `${NAIRA}10`],
  ])("formatCurrency(%s, %j) is %s", (amount, code, expected) => {
    expect(formatCurrency(amount, code)).toBe(expected);
  });

  it.each([
    [999.6, "NGN", `${NAIRA}1,000`],
    [999.6, "USD", "US$999.6"],
    [999.6, "XAF", "1,000 F"],
  ])("formatMetricCurrency(%s, %s) is %s", (amount, code, expected) => {
    expect(formatMetricCurrency(amount, code)).toBe(expected);
  });

  it("uses the active currency when no code is given, and NGN once it is cleared", () => {
    setActiveCurrency("xof");
    expect(resolveCurrencyCode()).toBe("XOF");
    expect(formatCurrency(2000)).toBe("2,000 F");
    expect(formatCurrency(2000, "NGN")).toBe(`${NAIRA}2,000`);
    setActiveCurrency("");
    expect(formatCurrency(2000)).toBe(`${NAIRA}2,000`);
  });

  it.each([
    ["XAF", "F"],
    ["NGN", NAIRA],
    ["ZZZ", NAIRA],
    ["GBP", "\u00a3"],
  ])("getCurrencySymbol(%s) is %s", (code, symbol) => {
    expect(getCurrencySymbol(code)).toBe(symbol);
  });

  it("recognises the CFA francs only after resolving the code", () => {
    expect([isCfaSuffixCurrency(" x.o.f "), isCfaSuffixCurrency("XAFX"), isCfaSuffixCurrency()]).toEqual([
      true,
      false,
      false,
    ]);
  });
});

describe("dates", () => {
  it("gives ordinal suffixes, including 11th to 13th", () => {
    const days = [1, 2, 3, 4, 11, 12, 13, 21, 22, 23, 31].map((day) =>
      formatDateLong(new Date(2025, 0, day)).split(" ")[0],
    );
    expect(days).toEqual(["1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd", "23rd", "31st"]);
  });

  it("writes the long form with and without the time", () => {
    const value = new Date(2025, 0, 1, 15, 5);
    expect(formatDateLong(value)).toBe("1st January, 2025");
    expect(formatDateLong(value, { withTime: true })).toBe("1st January, 2025, 3:05 PM");
    expect(formatDateTime(value)).toBe("1st January, 2025, 3:05 PM");
  });

  it.each([
    [formatDateToDDMMYYYY, ""],
    [(v: string) => formatDateLong(v), ""],
    [(v: string) => formatDateSafe(v, "dd/MM/yyyy"), "Unknown date"],
    [(v: string) => formatDistanceSafe(v), "a while"],
  ])("falls back for a missing or unreadable value (%#)", (fn, fallback) => {
    expect([fn(""), fn("not a date")]).toEqual([fallback, fallback]);
  });

  it("keeps missing and unreadable values apart in formatDateTime", () => {
    expect(formatDateTime(null)).toBe("N/A");
    expect(formatDateTime("garbage")).toBe("garbage");
  });

  it("reads SQLite's zone-less stamps as UTC and calendar days as local days", () => {
    expect(toUtcInstant("2025-01-02 03:04:05.123")).toBe("2025-01-02T03:04:05.123Z");
    expect(toUtcInstant("2025-01-02 03:04:05")).toBe("2025-01-02T03:04:05Z");
    expect(toUtcInstant("2025-01-02T03:04:05Z")).toBe("2025-01-02T03:04:05Z");
    expect(toUtcInstant("2025-01-02  03:04:05")).toBe("2025-01-02  03:04:05");
    // 23:30 UTC is already the next day in Lagos (UTC+1).
    expect(formatDateSafe("2025-01-02 23:30:00", "dd/MM/yyyy HH:mm")).toBe("03/01/2025 00:30");
    expect(formatDateToDDMMYYYY("2025-03-01")).toBe("01/03/2025");
  });

  it("gives local midnight for a calendar day even west of UTC", () => {
    const saved = process.env.TZ;
    process.env.TZ = "America/New_York";
    try {
      const day = parseLocalDateOnly("2025-03-01");
      expect([day.getFullYear(), day.getMonth(), day.getDate(), day.getHours()]).toEqual([2025, 2, 1, 0]);
      expect(formatDateToDDMMYYYY("2025-03-01")).toBe("01/03/2025");
      expect(parseLocalDateOnly("2025-3-1").getTime()).toBe(new Date("2025-3-1").getTime());
    } finally {
      process.env.TZ = saved;
    }
  });

  it("classes expiry dates against now", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 5, 15, 0, 0, 1));
    expect(getLocalTodayDate()).toBe("2025-06-15");
    expect(getExpiryStatus("2025-06-15")).toBe("expired");
    expect(getExpiryStatus("2025-06-16")).toBe("expiring_soon");
    expect(getExpiryStatus("2025-09-14")).toBe("expiring_soon");
    expect(getExpiryStatus("2025-09-16")).toBe("healthy");
    expect(getExpiryStatus("2025-07-16", 1)).toBe("healthy");
    expect(formatHeaderDate()).toBe("Sun, 15 Jun");
    expect(formatDistanceSafe(new Date(2025, 5, 14, 22, 0))).toBe("about 2 hours");
    expect(formatDistanceSafe(new Date(2025, 5, 15, 0, 0, 0))).toBe("less than a minute");
  });
});

describe("small helpers", () => {
  it("joins classes and lets the later conflicting utility win", () => {
    expect(cn("px-2 py-1", { hidden: false, "font-bold": true }, "px-4")).toBe("py-1 font-bold px-4");
  });

  it.each([
    ["ada", "obi", "AO"],
    ["ada", "", "A"],
    ["", "", "U"],
  ])("getUserInitials(%j, %j) is %s", (first, last, initials) => {
    expect(getUserInitials(first, last)).toBe(initials);
  });

  it("pluralizes and detects native mobile hosts", () => {
    expect([pluralize(1, "item"), pluralize(0, "item"), pluralize(2, "batch", "batches")]).toEqual([
      "item",
      "items",
      "batches",
    ]);
    expect([isNativeMobileApp(true, "Android"), isNativeMobileApp(true, "iOS"), isNativeMobileApp(false, "ios"), isNativeMobileApp(true, "linux")]).toEqual([true, true, false, false]);
  });
});
