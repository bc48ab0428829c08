/**
 * The store-wide settings as the settings area saves them: the currencies and verticals offered,
 * the columns each save writes from the form, the storefront slug lock and the contact links.
 */
import { addMonths } from "date-fns";
import type { RecordValues } from "@/data/writes";
import type { SettingsForm } from "./settings-form";

export interface CurrencyOption {
  code: string;
  name: string;
  symbol: string;
}

export const CURRENCIES: readonly CurrencyOption[] = [
  { code: "NGN", name: "Nigerian Naira", symbol: "₦" },
  { code: "USD", name: "US Dollar", symbol: "$" },
  { code: "GBP", name: "British Pound", symbol: "£" },
  { code: "EUR", name: "Euro", symbol: "€" },
  { code: "GHS", name: "Ghanaian Cedi", symbol: "₵" },
  { code: "KES", name: "Kenyan Shilling", symbol: "KSh" },
  { code: "ZAR", name: "South African Rand", symbol: "R" },
  { code: "XOF", name: "West African CFA Franc", symbol: "CFA" },
  { code: "XAF", name: "Central African CFA Franc", symbol: "FCFA" },
];

/** The offered currency of a code; an unknown code is shown and edited as naira. */
export function currencyOf(code: string): CurrencyOption {
  return CURRENCIES.find((currency) => currency.code === code) ?? CURRENCIES[0];
}

export const STORE_VERTICALS = [
  { type: "pharmacy", label: "Pharmacy" },
  { type: "grocery", label: "Grocery" },
  { type: "supermarket", label: "Supermarket" },
  { type: "general", label: "General" },
] as const;

export const LOGO_MAX_BYTES = 1_048_576;

const flag = (on: boolean) => (on ? 1 : 0);

function decimalOrZero(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

/** Business Information, as one update. An empty slug is stored as none: the column is unique. */
export function profileColumns(form: SettingsForm, enabledPaymentMethods: readonly string[], now: Date): RecordValues {
  return {
    name: form.localName,
    address: form.localAddress,
    phone: form.localPhone,
    email: form.localEmail,
    store_slug: form.localStoreSlug === "" ? null : form.localStoreSlug,
    pcn_license: form.localPcn,
    registration_number: form.localRegistrationNumber,
    tax_number: form.localTaxNumber,
    show_retail_suggestions: flag(form.showRetailSuggestions),
    require_payment_account: flag(form.requirePaymentAccount),
    online_store_enabled: flag(form.onlineStoreEnabled),
    loyalty_program_enabled: flag(form.loyaltyProgramEnabled),
    enabled_payment_methods: JSON.stringify(enabledPaymentMethods),
    updated_at: now.toISOString(),
  };
}

export function regionalColumns(form: SettingsForm): RecordValues {
  return {
    // An unknown code is edited as naira, so it is saved as naira too.
    currency: currencyOf(form.localCurrency).code,
    vat_percentage: decimalOrZero(form.localVat),
    reseller_commission_percentage: decimalOrZero(form.localResellerCommission),
  };
}

export function alertColumns(form: SettingsForm): RecordValues {
  const days = Number.parseInt(form.expiryDays, 10);
  return {
    low_stock_warning: flag(form.lowStockAlert),
    expiry_warning: flag(form.expiryAlert),
    expiry_warning_days: Number.isFinite(days) ? days : 90,
  };
}

/** The automatic sync intervals offered, in minutes. */
export const AUTO_SYNC_INTERVALS: readonly { value: number; label: string }[] = [
  { value: 0, label: "Sync Instantly" },
  { value: 5, label: "Every 5 Minutes" },
  { value: 15, label: "Every 15 Minutes" },
  { value: 30, label: "Every 30 Minutes" },
  { value: 60, label: "Every 1 Hour" },
  { value: 360, label: "Every 6 Hours" },
];

export function autoSyncIntervalLabel(value: string): string {
  return AUTO_SYNC_INTERVALS.find((choice) => String(choice.value) === value)?.label ?? `Every ${value} Minutes`;
}

/** The interval the automatic sync field holds, in minutes: a decimal integer, else 15. */
export function parseAutoSyncInterval(text: string): number {
  const parsed = Number.parseInt(text, 10);
  return Number.isNaN(parsed) ? 15 : parsed;
}

/** When the storefront address may change again: six calendar months after the last change, if that is still ahead. */
export function slugLockedUntil(changedAt: unknown, now: Date): Date | null {
  if (typeof changedAt !== "string" || changedAt === "") return null;
  const changed = new Date(changedAt);
  if (Number.isNaN(changed.getTime())) return null;
  const until = addMonths(changed, 6);
  return until > now ? until : null;
}

/** The click-to-chat address of a phone number: its digits, a leading 0 as the country code 234. */
export function whatsappLink(phone: string): string {
  return `https://wa.me/${phone.replace(/\D/g, "").replace(/^0/, "234")}`;
}

/** "Switched to Grocery mode". */
export function verticalSwitchedMessage(type: string): string {
  return `Switched to ${type.charAt(0).toUpperCase()}${type.slice(1)} mode`;
}
