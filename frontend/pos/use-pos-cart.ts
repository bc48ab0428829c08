"use client";

/**
 * The open cart as the checkout screen sees it: the saved state, its totals and every operation on
 * it. Totals are memoised on the lines, the discount and the VAT rate, so unrelated renders (typing
 * in the search box) do not recompute them; lines are repriced from the catalog only when the product
 * list or the cart changes.
 */
import { useEffect, useMemo } from "react";
import { useShallow } from "zustand/react/shallow";
import { calculateCartTotals, type DiscountType } from "@/foundation/money";
import { repriceCartFromCatalog, resetToListPrices, withUnitPrice } from "./cart-lines";
import { showCartNotice } from "./cart-notices";
import {
  addProductToCart,
  addServiceToCart,
  changeCartQuantity,
  removeCartLine,
  undoRemoval,
  type CartChange,
  type CartRuleContext,
} from "./cart-rules";
import { clearPOSCartContents, restorePOSCart, usePOSCartStore } from "./cart-store";
import {
  lineProductId,
  type AddToCartOptions,
  type CartProduct,
  type CartService,
  type MarkupType,
  type RewardOption,
  type SpotSourcingConfig,
} from "./cart-types";
import { REMOVED_NO_SHELF_STOCK_SUFFIX, updateCartSpotSourcing, type SpotSourcingSplit } from "./spot-sourcing";
import { displayName, useTillSettings } from "./till-settings";

const { getState, setState } = usePOSCartStore;

function apply(change: CartChange): void {
  if (change.cart) setState({ cart: change.cart });
  if (!change.notice) return;
  const removed = change.removed;
  showCartNotice(change.notice, removed ? () => setState({ cart: undoRemoval(getState().cart, removed) }) : undefined);
}

function clearRedemption(): void {
  setState({ discount: 0, redeemedOption: null });
}

export function usePOSCart(products: readonly CartProduct[]) {
  const settings = useTillSettings();
  const state = usePOSCartStore(useShallow((saved) => saved));
  const { cart, discount, discountType, redeemedOption } = state;

  const totals = useMemo(
    () => calculateCartTotals(cart, discount, discountType, settings.vatRate),
    [cart, discount, discountType, settings.vatRate],
  );

  const context = useMemo<CartRuleContext>(
    () => ({
      allowSaleWithoutStock: settings.allowSaleWithoutStock,
      canSeeQuantities: settings.canSeeQuantities,
      products,
      displayName: (name) => displayName(name, settings.uppercaseDisplay),
    }),
    [settings.allowSaleWithoutStock, settings.canSeeQuantities, settings.uppercaseDisplay, products],
  );

  useEffect(() => {
    if (products.length === 0) return;
    const current = getState().cart;
    const { cart: repriced, repricedNames } = repriceCartFromCatalog(current, products);
    if (repriced === current) return;
    setState({ cart: repriced });
    if (repricedNames.length > 0) {
      showCartNotice({
        tone: "warning",
        text: `Price updated from the catalog: ${repricedNames.map(context.displayName).join(", ")}`,
      });
    }
  }, [products, cart, context]);

  useEffect(() => {
    if (redeemedOption && !settings.loyaltyProgramEnabled) clearRedemption();
  }, [redeemedOption, settings.loyaltyProgramEnabled]);

  const operations = useMemo(
    () => ({
      addToCart: (product: CartProduct, options?: AddToCartOptions) =>
        apply(addProductToCart(getState().cart, product, options, context)),
      addServiceToCart: (service: CartService, quantity = 1) =>
        apply(addServiceToCart(getState().cart, service, quantity, context)),
      updateQuantity: (id: string, quantity: number) => apply(changeCartQuantity(getState().cart, id, quantity, context)),
      removeFromCart: (id: string) => apply(removeCartLine(getState().cart, id, context)),
      clearCart: clearPOSCartContents,
      restoreCart: restorePOSCart,
      setDiscount: (value: number) => setState({ discount: value, redeemedOption: null }),
      setDiscountType: (type: DiscountType) => setState({ discountType: type, redeemedOption: null }),
      redeemReward: (option: RewardOption) =>
        setState({
          discount: option.discount_value,
          discountType: "fixed",
          redeemedOption: {
            id: option.id,
            label: option.label,
            pointsCost: option.points_cost,
            discountValue: option.discount_value,
          },
        }),
      clearRedemption,
      updateUnitPrice: (id: string, price: number) =>
        setState({ cart: getState().cart.map((line) => (line.id === id ? withUnitPrice(line, price) : line)) }),
      updateSpotSourcing: (id: string, config: SpotSourcingConfig | null | undefined, split?: SpotSourcingSplit | null) => {
        const { cart: lines, isResellerSale } = getState();
        const line = lines.find((other) => other.id === id);
        if (!line) return;
        const product = context.products.find((candidate) => candidate.id === lineProductId(line));
        const stock = Number(product?.stock ?? line.stock ?? 0) || 0;
        const change = updateCartSpotSourcing(lines, id, config, stock, context.allowSaleWithoutStock, isResellerSale, split);
        setState({ cart: change.cart });
        if (change.removedName !== null) {
          const name = line.name ? context.displayName(line.name) : change.removedName;
          showCartNotice({ tone: "warning", text: name + REMOVED_NO_SHELF_STOCK_SUFFIX });
        }
      },
      setIsResellerSale: (on: boolean) =>
        setState(
          on ? { isResellerSale: true } : { isResellerSale: false, markupType: null, cart: resetToListPrices(getState().cart) },
        ),
      setMarkupType: (type: MarkupType | null) => setState({ markupType: type }),
    }),
    [context],
  );

  return {
    ...state,
    subtotal: totals.subtotal,
    tax: totals.tax,
    total: totals.total,
    calculatedDiscount: totals.discountAmount,
    ...operations,
  };
}
