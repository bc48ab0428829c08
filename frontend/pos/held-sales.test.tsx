// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { execute, query, setActiveStoreId } from "@/data/db";
import { ENGINES } from "@/data/testing/test-database";
import { closeShop } from "@/stock/test-fixtures";
import { buildNewCartItem, buildNewServiceCartItem } from "./cart-lines";
import { clearPOSCartStorage, usePOSCartStore } from "./cart-store";
import type { CartLine, CartProduct, CartService } from "./cart-types";
import {
  droppedLinesMessage,
  getHeldTransactionCount,
  getHeldTransactions,
  PRODUCT_PRICES_CHANGED_MESSAGE,
  recallHeldTransaction,
  SERVICE_PRICES_CHANGED_MESSAGE,
  SERVICES_GONE_MESSAGE,
  type HeldTransactionRow,
} from "./held-sales";
import { openTill, type Till } from "./sale-test-fixtures";
import { product } from "./test-fixtures";
import { DEFAULT_TILL_SETTINGS, TillSettingsProvider } from "./till-settings";
import { useHeldSaleActions } from "./use-held-sale-actions";
import { usePOSCart } from "./use-pos-cart";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

const heldRow = (lines: unknown, overrides: Partial<HeldTransactionRow> = {}): HeldTransactionRow => ({
  id: "h-1",
  customer_id: null,
  customer_name: "Walk-in Customer",
  items_json: typeof lines === "string" ? lines : JSON.stringify(lines),
  total_amount: 0,
  discount: 0,
  discount_type: "fixed",
  is_reseller_sale: 0,
  markup_type: null,
  created_at: "2026-12-01T09:00:00.000Z",
  ...overrides,
});

describe("what a recall makes of a held sale", () => {
  const held = product({ id: "p-1", unit_price: 100, cost_price: 60, stock: 5 });
  const now = product({ id: "p-1", unit_price: 120, cost_price: 70, stock: 4 });
  const massage: CartService = { id: "s-1", name: "massage", price: 5000 };
  const line = (overrides: Partial<CartLine> = {}) => ({ ...buildNewCartItem(held, { quantity: 2 }), ...overrides });

  it.each([
    { name: "a plain line at today's price", row: {}, lineFields: {}, price: 120, warnings: [PRODUCT_PRICES_CHANGED_MESSAGE] },
    { name: "a reseller line keeps its markup over the new list price", row: { is_reseller_sale: 1 }, lineFields: { unit_price: 150 }, price: 170, warnings: [PRODUCT_PRICES_CHANGED_MESSAGE] },
    { name: "a reseller line without a list price takes the greater price", row: { is_reseller_sale: 1 }, lineFields: { unit_price: 110, original_unit_price: undefined }, price: 120, warnings: [PRODUCT_PRICES_CHANGED_MESSAGE] },
    { name: "a spot-sourced line keeps its price cut", row: {}, lineFields: { unit_price: 90, is_spot_sourced: true, sourcing_cost: 50 }, price: 110, warnings: [PRODUCT_PRICES_CHANGED_MESSAGE] },
  ])("$name", ({ row, lineFields, price, warnings }) => {
    const result = recallHeldTransaction(heldRow([line(lineFields)], row), [now], []);
    expect(result.lines).toHaveLength(1);
    expect(result.lines[0]).toMatchObject({ unit_price: price, original_unit_price: 120, cost_price: 70, stock: 4, quantity: 2, subtotal: price * 2 });
    expect(result.warnings).toEqual(warnings);
  });

  it("keeps a service at its agreed price, drops deleted products with a count, and warns in order", () => {
    const service = { ...buildNewServiceCartItem(massage), quantity: 2, subtotal: 10000 };
    const gone = { ...buildNewServiceCartItem({ id: "s-gone", name: "old fitting", price: 300 }) };
    const deleted = buildNewCartItem(product({ id: "p-deleted" }));
    const result = recallHeldTransaction(heldRow([line(), deleted, service, gone]), [now], [{ ...massage, name: "deep massage", price: 6000 }]);
    expect(result.lines.map((entry) => [entry.id, entry.name, entry.unit_price, entry.subtotal, entry.stock])).toEqual([
      ["p-1", held.name, 120, 240, 4],
      ["s-1", "deep massage", 5000, 10000, null],
      ["s-gone", "old fitting", 300, 300, null],
    ]);
    expect(result.warnings).toEqual([droppedLinesMessage(1), PRODUCT_PRICES_CHANGED_MESSAGE, SERVICE_PRICES_CHANGED_MESSAGE, SERVICES_GONE_MESSAGE]);
  });

  it("brings a split line back as two lines with their own ids", () => {
    const shelf = { ...line({ quantity: 3, subtotal: 300 }), product_id: "p-1" };
    const spot = { ...line({ quantity: 2, unit_price: 130, is_spot_sourced: true, sourcing_cost: 80 }), id: "p-1:spot_sourced", product_id: "p-1" };
    const result = recallHeldTransaction(heldRow([shelf, spot]), [held], []);
    expect(result.lines.map((entry) => [entry.id, entry.product_id ?? entry.id, entry.unit_price, entry.is_spot_sourced ?? false])).toEqual([
      ["p-1", "p-1", 100, false],
      ["p-1:spot_sourced", "p-1", 130, true],
    ]);
    expect(result.warnings).toEqual([]);
  });

  it("restores the discount and the reseller state as stored, and refuses lines it cannot read", () => {
    expect(recallHeldTransaction(heldRow([line()], { discount: 10, discount_type: "percentage", is_reseller_sale: 1, markup_type: "store" }), [held], [])).toMatchObject({
      discount: 10,
      discountType: "percentage",
      isResellerSale: true,
      markupType: "store",
    });
    expect(recallHeldTransaction(heldRow([line()], { discount: null, discount_type: null, markup_type: "store" }), [held], [])).toMatchObject({
      discount: 0,
      discountType: "fixed",
      isResellerSale: false,
      markupType: null,
    });
    expect(() => recallHeldTransaction(heldRow("{not json"), [held], [])).toThrow();
  });
});

describe.each(ENGINES)("holding and recalling on the %s engine", (engine) => {
  let till: Till;
  beforeEach(async () => {
    till = await openTill(engine);
    clearPOSCartStorage();
    vi.mocked(toast.success).mockClear();
    vi.mocked(toast.warning).mockClear();
    vi.mocked(toast.error).mockClear();
  });
  afterEach(() => {
    cleanup();
    clearPOSCartStorage();
    closeShop(till.test);
  });

  type Customer = { id: string; first_name: string; last_name: string | null };
  const ada: Customer = { id: "c-ada", first_name: "Ada", last_name: null };

  function renderHeld(products: CartProduct[], customers: Customer[]) {
    const wrapper = ({ children }: { children: ReactNode }) => (
      <TillSettingsProvider settings={{ ...DEFAULT_TILL_SETTINGS, vatRate: 0 }}>{children}</TillSettingsProvider>
    );
    let ended = 0;
    const rendered = renderHook(
      () => {
        const cart = usePOSCart(products);
        const [customer, setCustomer] = useState<Customer | null>(null);
        const actions = useHeldSaleActions<Customer>({ cart, vatRate: 0, customer, customers, setCustomer, products, services: [], endPrescription: () => ended++ });
        return { cart, customer, setCustomer, ...actions };
      },
      { wrapper },
    );
    return { ...rendered, ended: () => ended };
  }

  it("holds the cart for Ada, empties the till, and recalls it at today's price for her", async () => {
    const { result, ended, unmount } = renderHeld([till.amox], [ada]);
    act(() => {
      result.current.cart.addToCart(till.amox);
      result.current.cart.redeemReward({ id: "r-1", label: "₦500 off", points_cost: 100, discount_value: 500 });
      result.current.setCustomer(ada);
    });
    await act(() => result.current.handleHoldTransaction());

    const [row] = await getHeldTransactions();
    expect(row).toMatchObject({ customer_id: "c-ada", customer_name: "Ada", total_amount: 600, discount: 0, discount_type: "fixed", is_reseller_sale: 0, markup_type: null });
    expect(JSON.parse(row.items_json)).toEqual([expect.objectContaining({ id: till.amox.id, quantity: 1, unit_price: 600 })]);
    expect(usePOSCartStore.getState()).toMatchObject({ cart: [], redeemedOption: null });
    expect(result.current.customer).toBeNull();
    expect(ended()).toBe(1);
    expect(toast.success).toHaveBeenCalledWith("Transaction held successfully");

    // The catalog price moves on before the recall (a till with the old catalog would price it back).
    unmount();
    const { result: later } = renderHeld([{ ...till.amox, unit_price: 700 }], [ada]);
    await act(() => later.current.handleRecallTransaction(row));
    expect(usePOSCartStore.getState().cart).toEqual([expect.objectContaining({ id: till.amox.id, unit_price: 700, subtotal: 700 })]);
    expect(later.current.customer).toEqual(ada);
    expect(toast.warning).toHaveBeenCalledWith(PRODUCT_PRICES_CHANGED_MESSAGE);
    expect(await getHeldTransactionCount()).toBe(0);
    const queued = await query<{ operation: string }>("SELECT operation FROM _sync_queue WHERE table_name = 'held_transactions' ORDER BY id");
    expect(queued.map((entry) => entry.operation).at(-1)).toBe("DELETE");
  });

  it("keeps the held row and the cart when the held lines cannot be read", async () => {
    await execute(
      "INSERT INTO held_transactions (id, customer_name, items_json, total_amount, store_id, created_at, _deleted) VALUES ('h-bad', 'Walk-in Customer', '[oops', 0, 'store-1', '2026-12-01T09:00:00Z', 0)",
    );
    const { result } = renderHeld([till.amox], []);
    act(() => result.current.cart.addToCart(till.zinc));
    const [row] = await getHeldTransactions();
    await act(() => result.current.handleRecallTransaction(row));
    expect(toast.error).toHaveBeenCalledWith("Failed to recall transaction");
    expect(await getHeldTransactionCount()).toBe(1);
    expect(usePOSCartStore.getState().cart.map((line) => line.id)).toEqual([till.zinc.id]);
  });

  it("lists the live held sales of the active store, newest first, and every store's without one", async () => {
    const add = (id: string, store: string, created: string, deleted = 0) =>
      execute("INSERT INTO held_transactions (id, items_json, total_amount, store_id, created_at, _deleted) VALUES (?, '[]', 0, ?, ?, ?)", [id, store, created, deleted]);
    await add("old", "store-1", "2026-12-01T08:00:00Z");
    await add("new", "store-1", "2026-12-01T10:00:00Z");
    await add("gone", "store-1", "2026-12-01T11:00:00Z", 1);
    await add("other", "store-2", "2026-12-01T12:00:00Z");
    expect((await getHeldTransactions()).map((row) => row.id)).toEqual(["new", "old"]);
    setActiveStoreId(null);
    expect((await getHeldTransactions()).map((row) => row.id)).toEqual(["other", "new", "old"]);
    expect(await getHeldTransactionCount()).toBe(3);
  });
});
