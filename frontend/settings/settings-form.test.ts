import { describe, expect, it } from "vitest";
import { settingsFormFromProfile } from "./settings-form";

const EMPTY_STORE = { id: "store-1" };

describe("settings form start values", () => {
  it("starts an empty store row at the defaults", () => {
    expect(settingsFormFromProfile(EMPTY_STORE)).toEqual({
      localName: "",
      localAddress: "",
      localPhone: "",
      localEmail: "",
      localStoreSlug: "",
      localCurrency: "NGN",
      localVat: "0",
      localResellerCommission: "0",
      localPcn: "",
      localRegistrationNumber: "",
      localTaxNumber: "",
      localLogo: "",
      lowStockAlert: false,
      expiryAlert: false,
      expiryDays: "90",
      showRetailSuggestions: false,
      onlineStoreEnabled: false,
      requirePaymentAccount: false,
      requireSaleNotes: false,
      loyaltyProgramEnabled: true,
      displayStockLevels: true,
      uppercaseDisplayEnabled: true,
      autoSyncEnabled: true,
      autoSyncInterval: "0",
      enabledPaymentMethods: ["cash", "card", "transfer", "credit", "mixed"],
    });
  });

  it.each([
    ["vat_percentage", null, "localVat", "0"],
    ["vat_percentage", 0, "localVat", "0"],
    ["vat_percentage", 7.5, "localVat", "7.5"],
    ["reseller_commission_percentage", 12.5, "localResellerCommission", "12.5"],
    ["currency", "GHS", "localCurrency", "GHS"],
    ["expiry_warning_days", 30, "expiryDays", "30"],
    ["auto_sync_interval", 0, "autoSyncInterval", "0"],
    ["auto_sync_interval", 15, "autoSyncInterval", "15"],
    // Switches on only at 1 ...
    ["low_stock_warning", 1, "lowStockAlert", true],
    ["low_stock_warning", 2, "lowStockAlert", false],
    ["require_sale_notes", "1.0", "requireSaleNotes", true],
    // ... or on unless 0.
    ["display_stock_levels", 0, "displayStockLevels", false],
    ["display_stock_levels", "0.0", "displayStockLevels", false],
    ["uppercase_display_enabled", 2, "uppercaseDisplayEnabled", true],
    ["name", "Lagos Main", "localName", "Lagos Main"],
  ] as const)("%s %j starts %s as %j", (column, stored, field, expected) => {
    expect(settingsFormFromProfile({ ...EMPTY_STORE, [column]: stored })[field]).toBe(expected);
  });
});
