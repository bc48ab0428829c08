import { describe, expect, it } from "vitest";
import { collectAlerts, profileCompleteness, type AlertFacts } from "./action-alerts";
import { activityLine } from "./activity-lines";
import type { ActivityRow } from "./overview-data";

const QUIET: AlertFacts = {
  cloudLinked: true,
  staffCount: 2,
  profile: { name: "Lagos Main", address: "1 Broad St", phone: "0800", email: "a@b.ng", logo_url: "data:image/png;base64,x", store_type: "retail" },
  expiringSoon: 0,
  lowStock: 0,
  oversold: { count: 0, firstName: null },
  owed: { count: 0, firstName: null },
  missingExpiry: 0,
  widgetPrompt: false,
  getTheApp: false,
  pendingChanges: 0,
};

describe("the Action Center's alerts", () => {
  it("shows nothing for a healthy store", () => expect(collectAlerts(QUIET)).toEqual([]));

  it("words one oversold item with its name, and puts critical alerts before warnings and info in collection order", () => {
    const alerts = collectAlerts({ ...QUIET, cloudLinked: false, lowStock: 1, oversold: { count: 1, firstName: "amoxil" }, missingExpiry: 3, getTheApp: true });
    expect(alerts.map((alert) => [alert.id, alert.title])).toEqual([
      ["cloud-sync", "No Cloud Account"],
      ["oversold", "1 Item Oversold"],
      ["low-stock", "1 Item Low Stock"],
      ["missing-expiry", "3 Batches Missing Expiry"],
      ["get-the-app", "Get the App"],
    ]);
    expect(alerts[1].description).toBe("amoxil — stock floored at zero.");
    expect(collectAlerts({ ...QUIET, oversold: { count: 2, firstName: "amoxil" } })[0].description).toBe("Stock floored at zero — reconcile now.");
  });

  it.each([
    [{ ...QUIET.profile, store_type: "pharmacy" }, 83],
    [{ ...QUIET.profile, store_type: "pharmacy", pcn_license: "PCN-1" }, 100],
    [{ name: "Shop", store_type: "retail", email: "  " }, 20],
  ])("profile completeness of %j is %d%%", (profile, expected) => expect(profileCompleteness(profile)).toBe(expected));
});

const row = (fields: Record<string, unknown>) => ({ id: "9f1c2a7e-0000-4000-8000-000000000000", created_at: "2026-12-26T10:05:00.000Z", ...fields }) as unknown as ActivityRow;

describe("recent activity lines", () => {
  it.each([
    [row({ activity_type: "sale", transaction_number: "TXN-1", total_amount: 500 }), ["sale", "Product sale", "TXN-1", 500]],
    [row({ activity_type: "sale", prescription_id: "rx-1", total_amount: 500 }), ["prescription_sale", "Rx sale", "9f1c2a7e", 500]],
    [row({ activity_type: "stock_movement", movement_type: "adjustment", quantity: -4, total_cost: 0 }), ["stock_movement", "Stock Adjustment", "4 units", null]],
    [row({ activity_type: "stock_movement", movement_type: "adjustment", reference_type: "backorder", quantity: 2 }), ["stock_movement", "Stock owed", "2 units", null]],
    [row({ activity_type: "return", transaction_number: null, total_refunded: 120 }), ["return", "Return", "9f1c2a7e", 120]],
    [row({ activity_type: "product", name: "panadol extra", selling_price: 300 }), ["product", "Product added", "Panadol Extra", 300]],
    [row({ activity_type: "prescription", patient_name: null, total_cost: null }), ["prescription", "Prescription logged", "Patient", null]],
  ])("%j", (activity, [kind, title, detail, amount]) => {
    expect(activityLine(activity, "Product", false)).toMatchObject({ kind, title, detail, amount });
  });
});
