// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { GuardSessionContext, type GuardSession } from "./guard-session";
import { RequireRole } from "./require-role";

const replace = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ replace }) }));
vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));
const { toast } = await import("sonner");

function session(overrides: Partial<GuardSession>): GuardSession {
  return { isAuthenticated: true, isAdmin: false, canManageStockBatch: false, role: null, hasPermission: () => false, ...overrides };
}

const salesStaff = session({ role: "sales_staff" });
const stockManager = session({ role: "manager", canManageStockBatch: true });
const admin = session({ role: "admin", isAdmin: true, hasPermission: () => true });

describe("RequireRole", () => {
  afterEach(() => {
    cleanup();
    replace.mockClear();
    vi.mocked(toast.error).mockClear();
  });

  it.each([
    ["sales staff where the page allows them", salesStaff, { allowSalesStaff: true }, true],
    ["sales staff with a role written loosely", session({ role: " Sales_Staff!" }), { allowSalesStaff: true }, true],
    ["sales staff elsewhere", salesStaff, {}, false],
    ["a stock manager", stockManager, {}, true],
    ["a stock manager without the named permission", stockManager, { permission: "view_suppliers" }, false],
    ["an administrator holding the permission", admin, { permission: "manage_purchase_orders" }, true],
    ["a specialist", session({ role: "specialist" }), { allowSalesStaff: true }, false],
  ])("%s: allowed=%s", (_name, user, props, allowed) => {
    render(
      <GuardSessionContext.Provider value={user}>
        <RequireRole {...props}>
          <p>guarded content</p>
        </RequireRole>
      </GuardSessionContext.Provider>,
    );
    expect(screen.queryByText("guarded content") !== null).toBe(allowed);
    if (allowed) {
      expect(replace).not.toHaveBeenCalled();
    } else {
      expect(toast.error).toHaveBeenCalledWith("You don't have permission to access this page");
      expect(replace).toHaveBeenCalledWith("/dashboard");
    }
  });

  it("renders nothing and stays put while nobody is signed in", () => {
    const { container } = render(
      <RequireRole allowSalesStaff>
        <p>guarded content</p>
      </RequireRole>,
    );
    expect(container.innerHTML).toBe("");
    expect(replace).not.toHaveBeenCalled();
    expect(toast.error).not.toHaveBeenCalled();
  });
});
