// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { execute, query } from "@/data/db";
import { ENGINES } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { setStoredUser } from "@/foundation/storage/named-keys";
import { closeShop } from "@/stock/test-fixtures";
import { clearPOSCartStorage } from "./cart-store";
import type { PaymentSplit } from "@/foundation/money";
import type { CartProduct } from "./cart-types";
import { buildReceiptTransaction } from "./receipt-transaction";
import { addCustomer, openTill, rowCounts, saleRow, type Till } from "./sale-test-fixtures";
import { DEFAULT_TILL_SETTINGS, TillSettingsProvider, type TillSettings } from "./till-settings";
import { usePOSCart } from "./use-pos-cart";
import { PAYMENT_FAILED_MESSAGE, usePosCheckout, type CheckoutCustomer } from "./use-pos-checkout";
import type { CheckoutPaymentMethod } from "./payment-validation";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));
vi.mock("./receipt-transaction", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./receipt-transaction")>();
  return { ...actual, buildReceiptTransaction: vi.fn(actual.buildReceiptTransaction) };
});

function renderTill(products: CartProduct[], customer: CheckoutCustomer | null, settings: Partial<TillSettings> = {}) {
  const value = { ...DEFAULT_TILL_SETTINGS, vatRate: 0, ...settings };
  const wrapper = ({ children }: { children: ReactNode }) => <TillSettingsProvider settings={value}>{children}</TillSettingsProvider>;
  return renderHook(
    () => {
      const cart = usePOSCart(products);
      const [selected, setSelected] = useState(customer);
      const [prescription, setPrescription] = useState<{ id: string; isRefill: boolean } | null>(null);
      const checkout = usePosCheckout(cart, {
        customer: selected,
        clearCustomer: () => setSelected(null),
        prescription,
        clearPrescription: () => setPrescription(null),
      });
      return { cart, checkout, selected, setPrescription, prescription };
    },
    { wrapper },
  );
}

type Rendered = ReturnType<typeof renderTill>["result"];

function fill(result: Rendered, method: CheckoutPaymentMethod, tendered = "", splits: PaymentSplit[] = []) {
  act(() => {
    result.current.checkout.setPaymentMethod(method);
    result.current.checkout.setAmountPaid(tendered);
    result.current.checkout.setPaymentSplits(splits);
  });
}

const sales = () => query<{ id: string }>("SELECT id FROM sales");
// Crash rows of the failure log (and their queue rows) are written after the fact; they are not part of the sale.
const counts = async () => ({
  ...(await rowCounts(["feedback", "_sync_queue"])),
  queued: (await query("SELECT 1 FROM _sync_queue WHERE table_name <> 'feedback'")).length,
});

afterEach(cleanup);

describe.each(ENGINES)("handlePayment on the %s engine", (engine) => {
  let till: Till;
  beforeEach(async () => {
    clearPOSCartStorage();
    vi.clearAllMocks();
    setStoredUser({ id: "cashier-1", first_name: "Bola", last_name: "Ade", username: "bola" });
    till = await openTill(engine);
  });
  afterEach(() => closeShop(till?.test));

  function twoLines(result: Rendered) {
    act(() => {
      result.current.cart.addToCart(till.amox);
      result.current.cart.addToCart(till.zinc);
    });
  }

  it.each<[string, Partial<TillSettings>, boolean, (result: Rendered) => void, string]>([
    ["credit above what is unpaid", {}, true, (r) => fill(r, "mixed", "", [{ method: "cash", amount: 600 }, { method: "credit", amount: 500 }]), "The credit portion cannot exceed the 400.00 still unpaid on this sale"],
    ["splits short of the total", {}, true, (r) => fill(r, "mixed", "", [{ method: "cash", amount: 600 }, { method: "credit", amount: 300 }]), "Mixed payment splits do not cover the total amount"],
    ["cash short of the total", {}, false, (r) => fill(r, "cash", "900"), "Insufficient payment amount"],
    ["a negative split", {}, false, (r) => fill(r, "mixed", "", [{ method: "cash", amount: 1100 }, { method: "cash", amount: -100 }]), "Payment splits cannot have a negative amount"],
    ["card without an account", { requirePaymentAccount: true }, false, (r) => fill(r, "card"), "Please select a destination account for this card"],
    ["a required note missing", { requireSaleNotes: true }, false, (r) => fill(r, "cash", "1000"), "Please add a note for this sale"],
    ["credit without a customer", {}, false, (r) => fill(r, "credit"), "Please select a customer for credit sales"],
    [
      "a reseller sale without markup type",
      {},
      false,
      (r) => {
        act(() => r.current.cart.setIsResellerSale(true));
        fill(r, "cash", "1000");
      },
      "Please choose whether this is for a reseller agent or a store markup",
    ],
  ])("refuses %s and writes nothing", async (_, settings, withCustomer, arrange, message) => {
    const customer = withCustomer ? { id: await addCustomer() } : null;
    const { result } = renderTill([till.amox, till.zinc], customer, settings);
    twoLines(result);
    arrange(result);
    const before = await counts();
    await act(() => result.current.checkout.handlePayment());
    expect(toast.error).toHaveBeenCalledWith(message);
    expect(await counts()).toEqual(before);
    expect(result.current.cart.cart).toHaveLength(2);
  });

  it("makes one sale of two presses, then clears the till and opens the receipt", async () => {
    const customerId = await addCustomer();
    const rxId = await insert("prescriptions", { patient_name: "Ada", status: "ready" });
    const { result } = renderTill([till.amox, till.zinc], { id: customerId, first_name: "ada", last_name: "obi", phone: "0803" }, { vatRate: 7.5 });
    twoLines(result);
    act(() => {
      result.current.cart.setDiscountType("percentage");
      result.current.cart.setDiscount(10);
      result.current.setPrescription({ id: rxId, isRefill: false });
    });
    fill(result, "cash", "1000.004");
    await act(async () => {
      const first = result.current.checkout.handlePayment();
      const second = result.current.checkout.handlePayment();
      await Promise.all([first, second]);
    });

    const [sale] = await sales();
    expect(await sales()).toHaveLength(1);
    expect(await saleRow(sale.id)).toMatchObject({ amount_paid: 1000, change_given: 32.5, customer_id: customerId, user_id: "cashier-1" });
    expect(result.current.checkout.completedTransaction).toMatchObject({
      id: sale.id,
      cashier: "Bola Ade",
      paymentMethod: "cash",
      amountPaid: 1000.004,
      total: 967.5,
      customer: { name: "ada obi", phone: "0803" },
    });
    expect(result.current).toMatchObject({ selected: null, prescription: null, cart: { cart: [], discount: 0 } });
    expect((await query<{ status: string }>("SELECT status FROM prescriptions WHERE id = ?", [rxId]))[0].status).toBe("completed");
    expect(result.current.checkout).toMatchObject({ receiptDialogOpen: true, paymentDialogOpen: false, processingPayment: false, amountPaid: "", paymentMethod: "cash" });
    expect(toast.success).toHaveBeenCalledWith("Transaction completed successfully!");
  });

  it("after the commit, a failed receipt is named and the till is still cleared", async () => {
    vi.mocked(buildReceiptTransaction).mockImplementationOnce(() => {
      throw new Error("layout broke");
    });
    const { result } = renderTill([till.amox, till.zinc], null);
    twoLines(result);
    fill(result, "cash", "1000");
    await act(() => result.current.checkout.handlePayment());

    expect(await sales()).toHaveLength(1);
    const [{ transaction_number }] = await query<{ transaction_number: string }>("SELECT transaction_number FROM sales");
    expect(toast.warning).toHaveBeenCalledWith(`Sale saved (${transaction_number}), but the receipt could not be prepared.`);
    expect(toast.error).not.toHaveBeenCalledWith(PAYMENT_FAILED_MESSAGE);
    expect(result.current.cart.cart).toEqual([]);
    expect(result.current.checkout.receiptDialogOpen).toBe(false);

    // The empty till refuses to charge again.
    await act(() => result.current.checkout.handlePayment());
    expect(await sales()).toHaveLength(1);
  });

  it("takes an unaffordable reward off the cart and keeps everything else", async () => {
    const customerId = await addCustomer(0, 90);
    const { result } = renderTill([till.amox, till.zinc], { id: customerId });
    twoLines(result);
    act(() => result.current.cart.redeemReward({ id: "r-1", label: "100 off", points_cost: 100, discount_value: 100 }));
    fill(result, "credit");
    const before = await counts();
    await act(() => result.current.checkout.handlePayment());

    expect(toast.error).toHaveBeenCalledWith(
      "Customer only has 90 unexpired points — this reward costs 100. The reward has been removed - please try the sale again.",
    );
    expect(await counts()).toEqual(before);
    expect(result.current.cart).toMatchObject({ redeemedOption: null, discount: 0 });
    expect(result.current.cart.cart).toHaveLength(2);
    expect(result.current.checkout.paymentMethod).toBe("credit");
    expect(result.current.selected).toEqual({ id: customerId });
  });

  it("says nothing was saved when the commit itself fails", async () => {
    const { result } = renderTill([till.amox], null);
    act(() => result.current.cart.addToCart(till.amox));
    fill(result, "cash", "600");
    // The database refuses the sale's lines, after its `sales` row went in.
    await execute("CREATE TRIGGER refuse_lines BEFORE INSERT ON sale_items BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    const before = await counts();
    await act(() => result.current.checkout.handlePayment());
    expect(toast.error).toHaveBeenCalledWith(PAYMENT_FAILED_MESSAGE);
    expect(await counts()).toEqual(before);
    expect(result.current.cart.cart).toHaveLength(1);
  });
});
