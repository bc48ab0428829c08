import { describe, expect, it } from "vitest";
import { settingsFormFromProfile } from "./settings-form";
import { alertColumns, autoSyncIntervalLabel, currencyOf, parseAutoSyncInterval, profileColumns, regionalColumns, slugLockedUntil, whatsappLink } from "./store-settings";

const form = (changes: Partial<ReturnType<typeof settingsFormFromProfile>> = {}, profile: Record<string, unknown> = {}) => ({
  ...settingsFormFromProfile({ id: "store-1", ...profile }),
  ...changes,
});

describe("store settings saves", () => {
  it("saves a VAT nobody set as 0, and text that is no number as 0", () => {
    expect(regionalColumns(form({}, { vat_percentage: null }))).toEqual({ currency: "NGN", vat_percentage: 0, reseller_commission_percentage: 0 });
    expect(regionalColumns(form({ localVat: "abc", localResellerCommission: "12.5", localCurrency: "GHS" }))).toEqual({
      currency: "GHS",
      vat_percentage: 0,
      reseller_commission_percentage: 12.5,
    });
    expect(regionalColumns(form({}, { vat_percentage: 7.5, currency: "JPY" }))).toMatchObject({ currency: "NGN", vat_percentage: 7.5 });
  });

  it.each([
    ["", 90],
    ["abc", 90],
    ["30", 30],
    ["0", 0],
  ])("saves expiry days %j as %j", (typed, days) => {
    expect(alertColumns(form({ expiryDays: typed, expiryAlert: true }))).toEqual({ low_stock_warning: 0, expiry_warning: 1, expiry_warning_days: days });
  });

  it("writes Business Information with switches as 1 or 0, the methods as JSON and no empty slug", () => {
    const columns = profileColumns(form({ localName: "Lagos Main", onlineStoreEnabled: true }), ["cash", "card"], new Date("2026-12-01T10:00:00Z"));
    expect(columns).toMatchObject({
      name: "Lagos Main",
      store_slug: null,
      online_store_enabled: 1,
      loyalty_program_enabled: 1,
      show_retail_suggestions: 0,
      enabled_payment_methods: '["cash","card"]',
      updated_at: "2026-12-01T10:00:00.000Z",
    });
  });
});

describe("store settings display", () => {
  it("shows an unknown currency code as naira", () => {
    expect(currencyOf("JPY")).toEqual({ code: "NGN", name: "Nigerian Naira", symbol: "₦" });
    expect(currencyOf("XAF").symbol).toBe("FCFA");
  });

  it("links a phone written with spaces and a leading 0 to its digits with 234", () => {
    expect(whatsappLink("0803 123-4567")).toBe("https://wa.me/2348031234567");
    expect(whatsappLink("+234 803 123 4567")).toBe("https://wa.me/2348031234567");
  });

  it("locks the storefront address for six calendar months after a change", () => {
    const now = new Date("2026-12-26T12:00:00Z");
    expect(slugLockedUntil("2026-08-31T09:00:00Z", now)?.toISOString()).toBe("2027-02-28T09:00:00.000Z");
    expect(slugLockedUntil("2026-06-26T11:00:00Z", now)).toBeNull();
    expect(slugLockedUntil(null, now)).toBeNull();
    expect(slugLockedUntil("not a date", now)).toBeNull();
  });
});

describe("the automatic sync interval", () => {
  it.each([
    ["abc", 15, "Every 15 Minutes"],
    ["", 15, "Every 15 Minutes"],
    ["0", 0, "Sync Instantly"],
    ["45", 45, "Every 45 Minutes"],
    ["60", 60, "Every 1 Hour"],
    ["360", 360, "Every 6 Hours"],
  ])("reads %j as %i minutes, labelled %j", (text, minutes, label) => {
    expect(parseAutoSyncInterval(text)).toBe(minutes);
    expect(autoSyncIntervalLabel(String(minutes))).toBe(label);
  });
});
