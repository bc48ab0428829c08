import { describe, expect, it } from "vitest";
import { greetingFor, pageHeaderInfo, type HeaderAccess } from "./page-info";

function access(overrides: Partial<HeaderAccess> & { permissions?: string[] }): HeaderAccess {
  const { permissions = [], ...rest } = overrides;
  return { role: "manager", isAdmin: false, canManageStockBatch: false, storeCount: 1, hasPermission: (key) => permissions.includes(key), ...rest };
}

const ADMIN = access({ isAdmin: true, canManageStockBatch: true, permissions: ["perform_stock_audit", "manage_suppliers", "record_expenses"] });

describe("page header table", () => {
  it.each([
    ["/dashboard", access({}), "Dashboard", "New Sale", undefined],
    ["/sales", ADMIN, "Sales History", undefined, undefined],
    ["/inventory/ledger", ADMIN, "Stock Movements", "Add Product", "Start Audit"],
    ["/inventory/ledger", { ...ADMIN, storeCount: 2 }, "Stock Movements", "Transfer Stock", "Start Audit"],
    ["/inventory/ledger", access({ storeCount: 2 }), "Stock Movements", undefined, undefined],
    ["/inventory/catalog", access({ canManageStockBatch: true }), "Product Catalog", "Add Product", undefined],
    ["/inventory/batches", access({}), "Inventory Dashboard", undefined, undefined],
    ["/expenses", access({ role: "sales_staff", permissions: ["record_expenses"] }), "Expenses", "Add Expense", undefined],
    ["/expenses", access({ role: "cashier", permissions: ["record_expenses"] }), "Expenses", undefined, undefined],
    ["/expenses", access({ role: "sales_staff" }), "Expenses", undefined, undefined],
    ["/procurement/vendors", ADMIN, "Vendors & Suppliers", "Add Supplier", undefined],
    ["/procurement/new", ADMIN, "Create Purchase Order", undefined, undefined],
    ["/procurement/edit", ADMIN, "Procurement", undefined, undefined],
    ["/settings/cloud", ADMIN, "Settings", undefined, undefined],
    ["/help", ADMIN, "Kelvora", undefined, undefined],
  ])("%s", (path, who, title, primary, secondary) => {
    const info = pageHeaderInfo(path, who);
    expect(info.title).toBe(title);
    expect(info.primary?.label).toBe(primary);
    expect(info.secondary?.label).toBe(secondary);
  });

  it("greets by the local hour", () => {
    expect([0, 11, 12, 13, 16, 17, 23].map(greetingFor)).toEqual([
      "Good morning,",
      "Good morning,",
      "Good noon,",
      "Good afternoon,",
      "Good afternoon,",
      "Good evening,",
      "Good evening,",
    ]);
  });
});
