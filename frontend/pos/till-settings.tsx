"use client";

/**
 * What the cart needs to know about the active store and the signed-in user: the VAT rate, whether
 * selling without stock is allowed, whether the loyalty program is on, how names are shown and
 * whether stock quantities may be seen.
 *
 * The page that hosts the till provides these from the store profile and the user's permissions
 * (`tillSettingsFromStore`); outside a provider the cart runs with the stores table's defaults and
 * stock numbers hidden.
 */
import { createContext, useContext, type ReactNode } from "react";

export interface TillSettings {
  /** The store's `vat_percentage`, 0 when unset. */
  vatRate: number;
  /** `allow_sale_without_stock` is exactly 1. */
  allowSaleWithoutStock: boolean;
  /** `loyalty_program_enabled` is not 0. */
  loyaltyProgramEnabled: boolean;
  /** `uppercase_display_enabled` is not 0. */
  uppercaseDisplay: boolean;
  /** The user holds `view_stock_quantities`. */
  canSeeQuantities: boolean;
}

/** The store-row columns the till reads. */
export interface TillStoreProfile {
  vat_percentage?: number | null;
  allow_sale_without_stock?: number | null;
  loyalty_program_enabled?: number | null;
  uppercase_display_enabled?: number | null;
}

export const DEFAULT_TILL_SETTINGS: TillSettings = {
  vatRate: 0,
  allowSaleWithoutStock: false,
  loyaltyProgramEnabled: true,
  uppercaseDisplay: true,
  canSeeQuantities: false,
};

export function tillSettingsFromStore(profile: TillStoreProfile | null | undefined, canSeeQuantities: boolean): TillSettings {
  const vat = Number(profile?.vat_percentage ?? 0);
  return {
    vatRate: Number.isFinite(vat) ? vat : 0,
    allowSaleWithoutStock: Number(profile?.allow_sale_without_stock) === 1,
    loyaltyProgramEnabled: Number(profile?.loyalty_program_enabled ?? 1) !== 0,
    uppercaseDisplay: Number(profile?.uppercase_display_enabled ?? 1) !== 0,
    canSeeQuantities,
  };
}

const TillSettingsContext = createContext<TillSettings>(DEFAULT_TILL_SETTINGS);

export function TillSettingsProvider({ settings, children }: { settings: TillSettings; children: ReactNode }) {
  return <TillSettingsContext.Provider value={settings}>{children}</TillSettingsContext.Provider>;
}

export function useTillSettings(): TillSettings {
  return useContext(TillSettingsContext);
}

/** A product or service name as the store shows it: upper case, or each word capitalised. */
export function displayName(name: string, uppercase: boolean): string {
  const text = name ?? "";
  return uppercase ? text.toUpperCase() : text.replace(/\b\w/g, (letter) => letter.toUpperCase());
}
