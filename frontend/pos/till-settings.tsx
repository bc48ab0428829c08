"use client";

/**
 * What the till needs to know about the active store and the signed-in user: the VAT rate, whether
 * selling without stock is allowed, whether the loyalty program is on, how names are shown, what
 * the payment must carry, the reseller and loyalty rates, and what the user may see and change.
 *
 * The frame provides these from the active store's row and the signed-in user's permissions
 * (`StoreTillSettingsProvider`); outside a provider the cart runs with the stores table's defaults
 * and stock numbers hidden.
 */
import { createContext, useContext, useMemo, type ReactNode } from "react";
import { useHasPermission, useStore } from "@/identity";

export { displayName } from "@/identity/store/display-case";

export interface TillSettings {
  /** The store's `vat_percentage`, 0 when unset. */
  vatRate: number;
  /** `allow_sale_without_stock` is exactly 1. */
  allowSaleWithoutStock: boolean;
  /** `loyalty_program_enabled` is not 0. */
  loyaltyProgramEnabled: boolean;
  /** `uppercase_display_enabled` is not 0. */
  uppercaseDisplay: boolean;
  /** `require_sale_notes` is exactly 1. */
  requireSaleNotes: boolean;
  /** `require_payment_account` is exactly 1. */
  requirePaymentAccount: boolean;
  /** `markup_sales_enabled` is exactly 1: reseller sales are offered. */
  markupSalesEnabled: boolean;
  /** The store's `reseller_commission_percentage`, 0 when unset. */
  resellerCommissionPercentage: number;
  /** The store's `loyalty_points_per_currency`; null when unset (the program's default applies). */
  loyaltyPointsPerCurrency: number | null;
  /** The user holds `view_stock_quantities`. */
  canSeeQuantities: boolean;
  /** The user holds `override_price`. */
  canOverridePrice: boolean;
}

/** What the signed-in user may do at the till, from their permissions. */
export interface TillPermissions {
  canSeeQuantities: boolean;
  canOverridePrice: boolean;
}

/** The store-row columns the till reads. */
export interface TillStoreProfile {
  vat_percentage?: number | null;
  allow_sale_without_stock?: number | null;
  loyalty_program_enabled?: number | null;
  uppercase_display_enabled?: number | null;
  require_sale_notes?: number | null;
  require_payment_account?: number | null;
  markup_sales_enabled?: number | null;
  reseller_commission_percentage?: number | null;
  loyalty_points_per_currency?: number | null;
}

export const DEFAULT_TILL_SETTINGS: TillSettings = {
  vatRate: 0,
  allowSaleWithoutStock: false,
  loyaltyProgramEnabled: true,
  uppercaseDisplay: true,
  requireSaleNotes: false,
  requirePaymentAccount: false,
  markupSalesEnabled: false,
  resellerCommissionPercentage: 0,
  loyaltyPointsPerCurrency: null,
  canSeeQuantities: false,
  canOverridePrice: false,
};

const finiteOr = <T,>(value: unknown, fallback: T): number | T => {
  if (value === null || value === undefined) return fallback;
  const number = Number(value);
  return Number.isFinite(number) ? number : fallback;
};

export function tillSettingsFromStore(profile: TillStoreProfile | null | undefined, permissions: TillPermissions): TillSettings {
  return {
    vatRate: finiteOr(profile?.vat_percentage, 0),
    allowSaleWithoutStock: Number(profile?.allow_sale_without_stock) === 1,
    loyaltyProgramEnabled: Number(profile?.loyalty_program_enabled ?? 1) !== 0,
    uppercaseDisplay: Number(profile?.uppercase_display_enabled ?? 1) !== 0,
    requireSaleNotes: Number(profile?.require_sale_notes) === 1,
    requirePaymentAccount: Number(profile?.require_payment_account) === 1,
    markupSalesEnabled: Number(profile?.markup_sales_enabled) === 1,
    resellerCommissionPercentage: finiteOr(profile?.reseller_commission_percentage, 0),
    loyaltyPointsPerCurrency: finiteOr(profile?.loyalty_points_per_currency, null),
    ...permissions,
  };
}

const TillSettingsContext = createContext<TillSettings>(DEFAULT_TILL_SETTINGS);

export function TillSettingsProvider({ settings, children }: { settings: TillSettings; children: ReactNode }) {
  return <TillSettingsContext.Provider value={settings}>{children}</TillSettingsContext.Provider>;
}

export function useTillSettings(): TillSettings {
  return useContext(TillSettingsContext);
}

/** The till settings of the active store's row and the session user's permissions. */
export function StoreTillSettingsProvider({ children }: { children: ReactNode }) {
  const { storeProfile } = useStore();
  const canSeeQuantities = useHasPermission("view_stock_quantities");
  const canOverridePrice = useHasPermission("override_price");
  const settings = useMemo(
    () => tillSettingsFromStore(storeProfile, { canSeeQuantities, canOverridePrice }),
    [storeProfile, canSeeQuantities, canOverridePrice],
  );
  return <TillSettingsProvider settings={settings}>{children}</TillSettingsProvider>;
}
