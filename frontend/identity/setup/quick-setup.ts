/** The rules of the first-run quick setup dialog: when it shows and the store address it gives the store. */
import type { RecordValues } from "@/data/writes";

export const BUSINESS_TYPES = [
  { value: "pharmacy", label: "Pharmacy" },
  { value: "grocery", label: "Grocery / Retail" },
  { value: "supermarket", label: "Supermarket" },
  { value: "retail", label: "General Retail" },
] as const;

/** Pages where the dialog never shows: the start, sign-in and setup pages. */
const OUTSIDE_PATHS = new Set(["/", "/login", "/setup", "/register"]);

export interface QuickSetupConditions {
  storeLoaded: boolean;
  pathname: string;
  isInitialized: boolean;
  signedIn: boolean;
  isAdmin: boolean;
  cloudLinked: boolean;
  /** Products plus sales on the device; null until counted. */
  recordCount: number | null;
}

/** Everything but the record count, which is only read once these hold. */
export function mayOfferQuickSetup(c: Omit<QuickSetupConditions, "recordCount">): boolean {
  const path = c.pathname.replace(/\/+$/, "") || "/";
  return c.storeLoaded && !OUTSIDE_PATHS.has(path) && !c.isInitialized && c.signedIn && c.isAdmin && !c.cloudLinked;
}

export function shouldOfferQuickSetup(c: QuickSetupConditions): boolean {
  return mayOfferQuickSetup(c) && c.recordCount === 0;
}

const SUFFIX_LENGTH = 4;

function randomSuffix(): string {
  const bytes = new Uint8Array(SUFFIX_LENGTH);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (byte) => (byte % 36).toString(36)).join("");
}

/** The name's lower-case letter and digit runs joined by single hyphens, then "-" and 4 random base-36 characters. */
export function storeSlugOf(name: string, suffix: string = randomSuffix()): string {
  const base = name.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-+|-+$/g, "");
  return `${base}-${suffix}`;
}

export interface QuickSetupAnswers {
  storeType: string;
  name: string;
  location: string;
  address: string;
  phone: string;
  showRetailSuggestions: boolean;
}

export function quickSetupPatch(answers: QuickSetupAnswers, now: string = new Date().toISOString()): RecordValues {
  return {
    store_type: answers.storeType,
    name: answers.name,
    location: answers.location,
    address: answers.address,
    phone: answers.phone,
    store_slug: storeSlugOf(answers.name),
    show_retail_suggestions: answers.showRetailSuggestions ? 1 : 0,
    is_initialized: 1,
    updated_at: now,
  };
}

const isSlugClash = (error: unknown) => {
  const text = error instanceof Error ? error.message : String(error);
  return text.includes("UNIQUE constraint failed") && text.includes("store_slug");
};

/** Saves the answers; a clash of the random address with another store's is tried once more with a new one. */
export async function saveQuickSetup(answers: QuickSetupAnswers, save: (patch: RecordValues) => Promise<unknown>): Promise<void> {
  try {
    await save(quickSetupPatch(answers));
  } catch (error) {
    if (!isSlugClash(error)) throw error;
    await save(quickSetupPatch(answers));
  }
}
