// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { clearPOSCartContents, clearPOSCartStorage, POS_CART_STORAGE_KEY, restorePOSCart, usePOSCartStore } from "./cart-store";
import type { CartProduct } from "./cart-types";
import { product } from "./test-fixtures";
import { DEFAULT_TILL_SETTINGS, TillSettingsProvider, type TillSettings } from "./till-settings";
import { usePOSCart } from "./use-pos-cart";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), warning: vi.fn(), error: vi.fn() } }));

function renderCart(products: CartProduct[], settings: Partial<TillSettings> = {}) {
  const value = { ...DEFAULT_TILL_SETTINGS, canSeeQuantities: true, vatRate: 7.5, ...settings };
  const wrapper = ({ children }: { children: ReactNode }) => <TillSettingsProvider settings={value}>{children}</TillSettingsProvider>;
  return renderHook(({ list }) => usePOSCart(list), { wrapper, initialProps: { list: products } });
}

const saved = () => JSON.parse(window.localStorage.getItem(POS_CART_STORAGE_KEY) ?? "null")?.state;

// Each test mounts its own till; two tills with different product lists would reprice against each other.
afterEach(cleanup);

beforeEach(() => {
  clearPOSCartStorage();
  vi.clearAllMocks();
});

describe("usePOSCart", () => {
  it("totals the cart with VAT after the discount and saves every change", () => {
    const items = [product({ id: "a", name: "a", unit_price: 600, stock: 5 }), product({ id: "b", name: "b", unit_price: 400, stock: 5 })];
    const { result } = renderCart(items);
    act(() => {
      result.current.addToCart(items[0]);
      result.current.addToCart(items[1]);
      result.current.setDiscountType("percentage");
      result.current.setDiscount(10);
    });
    expect(result.current).toMatchObject({ subtotal: 1000, calculatedDiscount: 100, tax: 67.5, total: 967.5, discount: 10 });
    expect(saved()).toMatchObject({ discount: 10, discountType: "percentage", cart: [{ id: "a" }, { id: "b" }] });
    expect(toast.success).toHaveBeenCalledWith("A added to cart", undefined);
  });

  it("warns once when a line first goes beyond the stock", () => {
    const item = product({ stock: 3 });
    const { result } = renderCart([item], { allowSaleWithoutStock: true });
    act(() => result.current.addToCart(item));
    act(() => result.current.updateQuantity("p-1", 2));
    act(() => result.current.updateQuantity("p-1", 5));
    act(() => result.current.updateQuantity("p-1", 6));
    expect(result.current.cart[0].quantity).toBe(6);
    expect(toast.warning).toHaveBeenCalledTimes(1);
    expect(toast.warning).toHaveBeenCalledWith("Only 3 in stock. 2 will be recorded as owed until stock is received.", undefined);
  });

  it("offers an undo on removal that brings the line back", () => {
    const item = product();
    const { result } = renderCart([item]);
    act(() => result.current.addToCart(item));
    act(() => result.current.removeFromCart("p-1"));
    expect(result.current.cart).toEqual([]);
    const [text, options] = vi.mocked(toast.success).mock.calls.at(-1)!;
    expect(text).toBe("PARACETAMOL 500MG removed from cart");
    const action = (options as { action: { label: string; onClick: () => void } }).action;
    expect(action.label).toBe("Undo");
    act(() => action.onClick());
    act(() => action.onClick());
    expect(result.current.cart.map((line) => line.id)).toEqual(["p-1"]);
  });

  it("reprices from a new product list and names the line", () => {
    const { result, rerender } = renderCart([product()]);
    act(() => result.current.addToCart(product()));
    act(() => result.current.updateUnitPrice("p-1", 110));
    rerender({ list: [product({ unit_price: 120 })] });
    expect(result.current.cart[0]).toMatchObject({ unit_price: 130, original_unit_price: 120 });
    expect(toast.warning).toHaveBeenCalledWith("Price updated from the catalog: PARACETAMOL 500MG", undefined);
  });

  it("drops a reward on a manual discount, and whenever loyalty is off", () => {
    const reward = { id: "r-1", label: "500 off", points_cost: 200, discount_value: 500 };
    const { result } = renderCart([]);
    act(() => result.current.redeemReward(reward));
    expect(result.current).toMatchObject({
      discount: 500,
      discountType: "fixed",
      redeemedOption: { id: "r-1", label: "500 off", pointsCost: 200, discountValue: 500 },
    });
    act(() => result.current.setDiscount(50));
    expect(result.current.redeemedOption).toBeNull();

    usePOSCartStore.setState({ redeemedOption: { id: "r-1", label: "500 off", pointsCost: 200, discountValue: 500 }, discount: 500 });
    const off = renderCart([], { loyaltyProgramEnabled: false });
    expect(off.result.current).toMatchObject({ redeemedOption: null, discount: 0 });
  });

  it("puts lines back at list price when the reseller sale is turned off", () => {
    const item = product();
    const { result } = renderCart([item]);
    act(() => {
      result.current.addToCart(item);
      result.current.setIsResellerSale(true);
      result.current.setMarkupType("reseller");
      result.current.updateUnitPrice("p-1", 150);
    });
    expect(result.current.total).toBe(161.25);
    act(() => result.current.setIsResellerSale(false));
    expect(result.current).toMatchObject({ isResellerSale: false, markupType: null, subtotal: 100 });
  });
  it("splits a line over the shelf and outside, and reverts the spot half out of the cart", () => {
    const item = product({ unit_price: 1000, cost_price: 600, stock: 3 });
    const { result } = renderCart([item], { allowSaleWithoutStock: true });
    act(() => result.current.addToCart(item));
    act(() => result.current.updateQuantity("p-1", 5));
    act(() =>
      result.current.updateSpotSourcing(
        "p-1",
        { isSpotSourced: true, sourcingCost: 900, quantity: 2, sellingPrice: 1200 },
        { split: true, shelfQuantity: 3, spotQuantity: 2 },
      ),
    );
    expect(result.current.cart.map((line) => [line.id, line.quantity])).toEqual([["p-1", 3], ["p-1:spot_sourced", 2]]);
    expect(result.current.subtotal).toBe(5400);

    // Reverting the spot half takes it out; the shelf line stays.
    act(() => result.current.updateSpotSourcing("p-1:spot_sourced", null));
    expect(result.current.cart.map((line) => line.id)).toEqual(["p-1"]);
    expect(toast.warning).toHaveBeenLastCalledWith("PARACETAMOL 500MG removed from cart (no shelf stock available)", undefined);
  });
});

describe("clearing and restoring", () => {
  const line = { ...product(), original_unit_price: 100, cost_price: 60, quantity: 1, subtotal: 100 };

  it("keeps the discount type on a plain clear and resets it when drafts are cleared", () => {
    usePOSCartStore.setState({ cart: [line], discount: 5, discountType: "percentage", isResellerSale: true, markupType: "store" });
    clearPOSCartContents();
    expect(usePOSCartStore.getState()).toMatchObject({ cart: [], discount: 0, discountType: "percentage", isResellerSale: false, markupType: null });
    clearPOSCartStorage();
    expect(usePOSCartStore.getState().discountType).toBe("fixed");
  });

  it("restores lines and changes only what it is given", () => {
    usePOSCartStore.setState({ discount: 5, redeemedOption: { id: "r", label: "x", pointsCost: 1, discountValue: 5 }, isResellerSale: true, markupType: "reseller" });
    restorePOSCart([line]);
    expect(usePOSCartStore.getState()).toMatchObject({ cart: [line], discount: 5, redeemedOption: null, isResellerSale: true });
    restorePOSCart([line], 0, "fixed", { isResellerSale: false, markupType: null });
    expect(usePOSCartStore.getState()).toMatchObject({ discount: 0, isResellerSale: false, markupType: null });
  });
});

describe("saved state", () => {
  it.each([
    ["text that is not JSON", "{not json"],
    ["a saved state of the wrong form", JSON.stringify({ state: { cart: "x", discount: "5", discountType: "half", markupType: 3 } })],
  ])("reads %s as the empty cart", async (_, text) => {
    window.localStorage.setItem(POS_CART_STORAGE_KEY, text);
    await usePOSCartStore.persist.rehydrate();
    expect(usePOSCartStore.getState()).toMatchObject({ cart: [], discount: 0, discountType: "fixed", markupType: null });
  });

  it("keeps the good lines of a partly damaged cart", async () => {
    const good = { ...product(), original_unit_price: 100, cost_price: 60, quantity: 2, subtotal: 200 };
    window.localStorage.setItem(POS_CART_STORAGE_KEY, JSON.stringify({ state: { cart: [good, { id: 7 }, null], discount: 12 } }));
    await usePOSCartStore.persist.rehydrate();
    expect(usePOSCartStore.getState()).toMatchObject({ cart: [good], discount: 12 });
  });

  it("keeps working in memory when storage refuses writes", () => {
    const refuse = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota exceeded", "QuotaExceededError");
    });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      const { result } = renderCart([product()]);
      act(() => result.current.addToCart(product()));
      expect(result.current.cart).toHaveLength(1);
      expect(error).toHaveBeenCalledWith(`Failed to persist ${POS_CART_STORAGE_KEY}`, expect.any(DOMException));
    } finally {
      refuse.mockRestore();
      error.mockRestore();
    }
  });
});
