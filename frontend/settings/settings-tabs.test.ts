import { describe, expect, it } from "vitest";
import { hasPermission } from "@/identity";
import { SETTINGS_TABS, canAccessTab, openingTab, settingsPathOf, visibleTabGroups, type TabAccessContext } from "./settings-tabs";

function sessionOf(role: string, sessions: { isInspecting?: boolean; isImpersonating?: boolean } = {}): TabAccessContext {
  const user = { id: "u-1", role };
  return {
    isAdmin: hasPermission(user, null, "manage_staff"),
    isInspecting: sessions.isInspecting ?? false,
    isImpersonating: sessions.isImpersonating ?? false,
    holds: (key) => hasPermission(user, null, key),
  };
}

const allowed = (session: TabAccessContext) => SETTINGS_TABS.filter((tab) => canAccessTab(tab.key, session)).map((tab) => tab.key);
const EVERY_TAB_BUT_DIAGNOSTICS = SETTINGS_TABS.map((tab) => tab.key).filter((key) => key !== "diagnostics");

describe("canAccessTab", () => {
  it.each([
    ["store_owner", EVERY_TAB_BUT_DIAGNOSTICS],
    ["admin", EVERY_TAB_BUT_DIAGNOSTICS],
    // Managers hold every key but the activity log, the roles editor and the factory reset.
    ["manager", EVERY_TAB_BUT_DIAGNOSTICS],
    ["specialist", ["appearance", "security", "notifications", "system"]],
    ["sales_staff", ["appearance", "security", "notifications"]],
    ["auditor", ["appearance", "security", "notifications"]],
    ["staff", ["appearance", "security", "notifications"]],
  ])("lets a %s open the tabs their role allows", (role, tabs) => {
    expect(allowed(sessionOf(role))).toEqual(tabs);
  });

  it("opens diagnostics only during a support hand-over or a till inspection, which refuses all else", () => {
    expect(allowed(sessionOf("sales_staff", { isImpersonating: true }))).toEqual(["appearance", "security", "notifications", "diagnostics"]);
    expect(allowed(sessionOf("store_owner", { isImpersonating: true }))).toEqual([...EVERY_TAB_BUT_DIAGNOSTICS, "diagnostics"]);
    expect(allowed(sessionOf("store_owner", { isInspecting: true }))).toEqual(["diagnostics"]);
    expect(allowed(sessionOf("sales_staff", { isInspecting: true }))).toEqual(["diagnostics"]);
  });

  it("lets a permission key decide in place of the admin flag", () => {
    const session = { ...sessionOf("sales_staff"), holds: (key: string) => key === "manage_payment_accounts" };
    expect(allowed(session)).toEqual(["appearance", "security", "payment-methods", "notifications"]);
    const adminWithoutKeys = { ...sessionOf("sales_staff"), isAdmin: true };
    expect(allowed(adminWithoutKeys)).toEqual(["appearance", "personal-info", "security", "staff", "roles", "product-units", "categories", "notifications", "danger-zone"]);
  });
});

describe("settings addresses", () => {
  it.each([
    ["store", "sales_staff", "appearance"],
    ["store", "manager", "business-info"],
    ["account", "manager", "personal-info"],
    ["alerts", "sales_staff", "notifications"],
    ["general", "sales_staff", "appearance"],
    ["cloud", "manager", "data"],
    ["diagnostics", "store_owner", "appearance"],
    [null, "manager", "appearance"],
  ])("/settings/%s opens for a %s as %s", (key, role, tab) => {
    expect(openingTab(key, sessionOf(role))).toBe(tab);
  });

  it("writes General and Alerts under their aliases", () => {
    expect(SETTINGS_TABS.map((tab) => settingsPathOf(tab.key)).filter((path) => !SETTINGS_TABS.some((tab) => path === `/settings/${tab.key}`))).toEqual([
      "/settings/general",
      "/settings/alerts",
    ]);
  });

  it("leaves out groups whose tabs are all hidden", () => {
    expect(visibleTabGroups(sessionOf("specialist")).map((group) => [group.heading, group.tabs.map((tab) => tab.label)])).toEqual([
      [null, ["General"]],
      ["Account", ["Security"]],
      ["System", ["Alerts", "System"]],
    ]);
  });
});
