/**
 * The device's one open cart, kept in local storage under "pos-cart-storage" so that a reload, a
 * crash or a move to another page does not lose it. Every change is saved at once; at start the
 * saved state is read back synchronously. A missing, unreadable or malformed saved state gives the
 * empty cart, and a storage that refuses writes never breaks the till.
 */
import { create } from "zustand";
import { createJSONStorage, persist, type StateStorage } from "zustand/middleware";
import type { CartLine, MarkupType, POSCartState, RedeemedReward } from "./cart-types";
import type { DiscountType } from "@/foundation/money";
import { readRaw, removeKey, writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";

export const POS_CART_STORAGE_KEY = STORAGE_KEYS.posCart;

export const EMPTY_POS_CART: POSCartState = {
  cart: [],
  discount: 0,
  discountType: "fixed",
  redeemedOption: null,
  isResellerSale: false,
  markupType: null,
};

const neverThrowingStorage: StateStorage = { getItem: readRaw, setItem: writeRaw, removeItem: removeKey };

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

function isCartLine(value: unknown): value is CartLine {
  return (
    isRecord(value) &&
    typeof value.id === "string" &&
    typeof value.quantity === "number" &&
    typeof value.unit_price === "number"
  );
}

function isRedeemedReward(value: unknown): value is RedeemedReward {
  return isRecord(value) && typeof value.id === "string" && typeof value.discountValue === "number";
}

/** The saved fields that have the right form, over the defaults; anything else is dropped. */
export function readSavedCart(saved: unknown): POSCartState {
  if (!isRecord(saved)) return EMPTY_POS_CART;
  const discountType: DiscountType = saved.discountType === "percentage" ? "percentage" : "fixed";
  const markupType = saved.markupType === "reseller" || saved.markupType === "store" ? (saved.markupType as MarkupType) : null;
  return {
    cart: Array.isArray(saved.cart) ? saved.cart.filter(isCartLine) : [],
    discount: typeof saved.discount === "number" && Number.isFinite(saved.discount) ? saved.discount : 0,
    discountType,
    redeemedOption: isRedeemedReward(saved.redeemedOption) ? saved.redeemedOption : null,
    isResellerSale: saved.isResellerSale === true,
    markupType,
  };
}

export const usePOSCartStore = create<POSCartState>()(
  persist(() => EMPTY_POS_CART, {
    name: POS_CART_STORAGE_KEY,
    storage: createJSONStorage(() => neverThrowingStorage),
    partialize: ({ cart, discount, discountType, redeemedOption, isResellerSale, markupType }) => ({
      cart,
      discount,
      discountType,
      redeemedOption,
      isResellerSale,
      markupType,
    }),
    merge: (saved, current) => ({ ...current, ...readSavedCart(saved) }),
  }),
);

/** Empties the cart after a sale or by the cashier; the discount type the cashier chose stays. */
export function clearPOSCartContents(): void {
  usePOSCartStore.setState({ ...EMPTY_POS_CART, discountType: usePOSCartStore.getState().discountType });
}

/** Empties the cart and its settings, as when local drafts are cleared on sign-out or a store change. */
export function clearPOSCartStorage(): void {
  usePOSCartStore.setState(EMPTY_POS_CART);
}

/**
 * Puts lines back into the cart (a recalled held sale, a prescription). The reward is always
 * dropped; the discount and the reseller flags change only when given.
 */
export function restorePOSCart(
  lines: CartLine[],
  discount?: number,
  discountType?: DiscountType,
  reseller?: { isResellerSale: boolean; markupType: MarkupType | null },
): void {
  usePOSCartStore.setState({
    cart: lines,
    redeemedOption: null,
    ...(discount !== undefined ? { discount } : {}),
    ...(discountType !== undefined ? { discountType } : {}),
    ...(reseller ? { isResellerSale: reseller.isResellerSale, markupType: reseller.markupType } : {}),
  });
}
