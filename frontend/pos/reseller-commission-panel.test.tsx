// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { createQueryClient } from "@/foundation/query/query-client";
import { closeShop } from "@/stock/test-fixtures";
import { withUnitPrice } from "./cart-lines";
import { ResellerCommissionPanel, type ResellerSaleFields } from "./reseller-commission-panel";
import { commitSale } from "./sale-commit";
import { lineOf, openTill, saleInput, saleRow, type Till } from "./sale-test-fixtures";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

describe("the sale details' reseller panel", () => {
  let till: Till;
  let sale: ResellerSaleFields;
  beforeEach(async () => {
    vi.clearAllMocks();
    till = await openTill("host");
    const cart = [withUnitPrice(lineOf(till.zinc), 500)];
    const saleId = await commitSale(
      saleInput(cart, { isResellerSale: true, markupType: "reseller", commissionPercentage: 10, resellerMarkup: 100, commissionAmount: 10 }),
    );
    sale = (await saleRow(saleId)) as unknown as ResellerSaleFields;
  });
  afterEach(() => {
    cleanup();
    closeShop(till?.test);
  });

  const show = (userId: string | null, isAdmin: boolean, shown = sale) =>
    render(
      <QueryClientProvider client={createQueryClient()}>
        <ResellerCommissionPanel sale={shown} userId={userId} isAdmin={isAdmin} />
      </QueryClientProvider>,
    );

  it("lets the cashier who made the sale redeem it, and shows the redemption at once", async () => {
    show("cashier-1", false);
    expect(screen.getByText(/Reseller markup:/).textContent).toBe("Reseller markup: ₦100");
    expect(screen.getByText("Not yet redeemed")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Store Claims Markup" }));
    const done = await screen.findByText(/^Store kept markup/);
    expect(done.textContent).toBe(`Store kept markup on ${formatDateToDDMMYYYY(new Date())} · ₦0`);
    expect(toast.success).toHaveBeenCalledWith("Markup kept as store profit");
    expect(await saleRow(sale.id)).toMatchObject({ reseller_commission_claim_type: "store_claim", reseller_commission_redeemed_by: "cashier-1" });
  });

  it("shows nothing to another cashier, and an owed-back commission to an admin", () => {
    const { container } = show("cashier-2", false);
    expect(container.textContent).toBe("");
    cleanup();
    show("admin-1", true, {
      ...sale,
      reseller_commission_redeemed: 1,
      reseller_commission_claim_type: "commission",
      reseller_commission_redeemed_amount: 10,
      reseller_commission_redeemed_at: null,
      reseller_commission_owed_back: 5,
    });
    expect(screen.getByText(/^Commission redeemed/).textContent).toBe("Commission redeemed · ₦10 owed back by the reseller");
    expect(screen.queryByRole("button")).toBeNull();
  });
});
