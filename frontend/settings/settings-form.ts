/**
 * The store-wide settings form: the values the settings area edits, each started from a column of
 * the active store's row. The whole form is built again whenever that row changes.
 */
import type { StoreProfile } from "@/identity";
import { parseEnabledPaymentMethods } from "@/pos/payment-methods";

export interface SettingsForm {
  localName: string;
  localAddress: string;
  localPhone: string;
  localEmail: string;
  localStoreSlug: string;
  localCurrency: string;
  localVat: string;
  localResellerCommission: string;
  localPcn: string;
  localRegistrationNumber: string;
  localTaxNumber: string;
  localLogo: string;
  lowStockAlert: boolean;
  expiryAlert: boolean;
  expiryDays: string;
  showRetailSuggestions: boolean;
  onlineStoreEnabled: boolean;
  requirePaymentAccount: boolean;
  requireSaleNotes: boolean;
  loyaltyProgramEnabled: boolean;
  displayStockLevels: boolean;
  uppercaseDisplayEnabled: boolean;
  autoSyncEnabled: boolean;
  autoSyncInterval: string;
  enabledPaymentMethods: string[];
}

/** A setter per form value: `setLocalName`, `setExpiryAlert`, ... */
export type SettingsFormSetters = { [K in keyof SettingsForm as `set${Capitalize<K>}`]: (value: SettingsForm[K]) => void };

const isEmpty = (value: unknown) => value === null || value === undefined || value === "";
const text = (value: unknown) => (isEmpty(value) ? "" : String(value));
const textOr = (value: unknown, fallback: string) => (isEmpty(value) ? fallback : String(value));
// Switches are stored as integers, though a synced row may carry them as text ("1", "1.0").
const onlyWhenOne = (value: unknown) => !isEmpty(value) && Number(value) === 1;
const unlessZero = (value: unknown) => isEmpty(value) || Number(value) !== 0;

export function settingsFormFromProfile(profile: StoreProfile | null | undefined): SettingsForm {
  const p: Record<string, unknown> = profile ?? {};
  return {
    localName: text(p.name),
    localAddress: text(p.address),
    localPhone: text(p.phone),
    localEmail: text(p.email),
    localStoreSlug: text(p.store_slug),
    localCurrency: textOr(p.currency, "NGN"),
    // An empty VAT is 0 everywhere else (schema default, store profile, till): starting the field
    // at anything else would charge that VAT from the next save of the regional settings on.
    localVat: textOr(p.vat_percentage, "0"),
    localResellerCommission: textOr(p.reseller_commission_percentage, "0"),
    localPcn: text(p.pcn_license),
    localRegistrationNumber: text(p.registration_number),
    localTaxNumber: text(p.tax_number),
    localLogo: text(p.logo_url),
    lowStockAlert: onlyWhenOne(p.low_stock_warning),
    expiryAlert: onlyWhenOne(p.expiry_warning),
    expiryDays: textOr(p.expiry_warning_days, "90"),
    showRetailSuggestions: onlyWhenOne(p.show_retail_suggestions),
    onlineStoreEnabled: onlyWhenOne(p.online_store_enabled),
    requirePaymentAccount: onlyWhenOne(p.require_payment_account),
    requireSaleNotes: onlyWhenOne(p.require_sale_notes),
    loyaltyProgramEnabled: unlessZero(p.loyalty_program_enabled),
    displayStockLevels: unlessZero(p.display_stock_levels),
    uppercaseDisplayEnabled: unlessZero(p.uppercase_display_enabled),
    autoSyncEnabled: unlessZero(p.auto_sync_enabled),
    autoSyncInterval: isEmpty(p.auto_sync_interval) || Number(p.auto_sync_interval) === 0 ? "0" : String(p.auto_sync_interval),
    enabledPaymentMethods: parseEnabledPaymentMethods(typeof p.enabled_payment_methods === "string" ? p.enabled_payment_methods : null),
  };
}
