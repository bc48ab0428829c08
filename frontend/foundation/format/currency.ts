/**
 * Money as shown on screens, receipts and exports: always the active store's currency, grouped and
 * marked the way the Nigerian English locale does it. The two CFA francs are written as a plain
 * number followed by " F". No function here throws; an unknown currency prints as naira.
 */

const LOCALE = "en-NG";
const DEFAULT_CURRENCY = "NGN";
const CFA_SUFFIX_CURRENCIES = new Set(["XAF", "XOF"]);

let activeCurrency: string | null = null;
const listeners = new Set<() => void>();

/** Set by the store context from the active store's profile; an empty value clears it. */
export function setActiveCurrency(code: string | null | undefined): void {
  const next = code ? code : null;
  if (next === activeCurrency) return;
  activeCurrency = next;
  // The store context sets this while it renders; tell subscribers afterwards, not mid-render.
  queueMicrotask(() => listeners.forEach((listener) => listener()));
}

export function getActiveCurrency(): string | null {
  return activeCurrency;
}

/** Lets a hook follow the active currency. Returns the unsubscribe function. */
export function subscribeActiveCurrency(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** The code passed in, else the active currency, else NGN; upper-cased and reduced to A-Z. */
export function resolveCurrencyCode(code?: string | null): string {
  const raw = code || activeCurrency || DEFAULT_CURRENCY;
  const cleaned = raw.toUpperCase().replace(/[^A-Z]/g, "");
  return cleaned || DEFAULT_CURRENCY;
}

export function isCfaSuffixCurrency(code?: string | null): boolean {
  return CFA_SUFFIX_CURRENCIES.has(resolveCurrencyCode(code));
}

let knownCurrencies: Set<string> | null | undefined;

/** Whether the platform's number formatting knows the code; true when it cannot say. */
function isKnownCurrency(code: string): boolean {
  if (knownCurrencies === undefined) {
    try {
      knownCurrencies = new Set(Intl.supportedValuesOf("currency"));
    } catch {
      knownCurrencies = null;
    }
  }
  return knownCurrencies === null || knownCurrencies.has(code);
}

function currencyFormatter(code: string, options: Intl.NumberFormatOptions): Intl.NumberFormat {
  const currency = isKnownCurrency(code) ? code : DEFAULT_CURRENCY;
  try {
    return new Intl.NumberFormat(LOCALE, { style: "currency", currency, ...options });
  } catch {
    return new Intl.NumberFormat(LOCALE, { style: "currency", currency: DEFAULT_CURRENCY, ...options });
  }
}

function formatCfa(amount: number): string {
  return `${new Intl.NumberFormat(LOCALE, { maximumFractionDigits: 0 }).format(amount)} F`;
}

/** The amount in the store's currency, with no more decimals than the currency usually has. */
export function formatCurrency(amount: number, code?: string | null): string {
  const resolved = resolveCurrencyCode(code);
  if (CFA_SUFFIX_CURRENCIES.has(resolved)) return formatCfa(amount);
  return currencyFormatter(resolved, { minimumFractionDigits: 0 }).format(amount);
}

/** As `formatCurrency`, but naira figures are rounded to whole naira (dashboard and report cards). */
export function formatMetricCurrency(amount: number, code?: string | null): string {
  const resolved = resolveCurrencyCode(code);
  if (CFA_SUFFIX_CURRENCIES.has(resolved)) return formatCfa(amount);
  const decimals = resolved === DEFAULT_CURRENCY ? { maximumFractionDigits: 0 } : {};
  return currencyFormatter(resolved, { minimumFractionDigits: 0, ...decimals }).format(amount);
}

/** "F" for the CFA francs, else the symbol the locale puts before an amount; "" when there is none. */
export function getCurrencySymbol(code?: string | null): string {
  const resolved = resolveCurrencyCode(code);
  if (CFA_SUFFIX_CURRENCIES.has(resolved)) return "F";
  const parts = currencyFormatter(resolved, { minimumFractionDigits: 0 }).formatToParts(0);
  return parts.find((part) => part.type === "currency")?.value ?? "";
}
