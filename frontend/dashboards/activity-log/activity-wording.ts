/** The audit trail in words: a sentence per row, the filter label per action, and what a row changed. */

const SENTENCES: Record<string, string> = {
  LOGIN: "Signed in",
  LOGOUT: "Signed out",
  LOGIN_FAILED: "Failed sign-in attempt",
  PIN_CHANGED: "Changed PIN",
  RECEIVE_PO: "Received goods for a purchase order",
  SALE_RETURN: "Processed a return",
  STOCK_EXPIRED: "Marked stock as expired",
  STOCK_DAMAGED: "Marked stock as damaged",
  BATCH_COST_CORRECTED: "Corrected a batch cost price",
};

const VERBS: Record<string, string> = {
  INSERT: "Created",
  UPDATE: "Updated",
  DELETE: "Removed",
  HARD_DELETE: "Permanently deleted",
  STOCK_ADJUSTMENT: "Adjusted",
};

const NOUNS: Record<string, string> = {
  products: "product",
  stock_batches: "stock batch",
  categories: "category",
  customers: "customer",
  sales: "sale",
  sale_items: "sale item",
  sale_item_batches: "sale item batch",
  prescriptions: "prescription",
  prescription_items: "prescription item",
  returns: "return",
  return_items: "return item",
  customer_payments: "customer payment",
  stores: "store",
  expenses: "expense",
  users: "staff account",
  purchase_orders: "purchase order",
  purchase_order_items: "purchase order item",
  suppliers: "supplier",
  stock_audits: "stock audit",
  held_transactions: "held sale",
  loyalty_transactions: "loyalty transaction",
  loyalty_tiers: "loyalty tier",
  loyalty_redemption_options: "loyalty reward",
  feedback: "feedback",
  stock_movements: "stock movement",
  payment_accounts: "payment account",
  requested_products: "product request",
  supplier_payments: "supplier payment",
};
const WITHOUT_ARTICLE = new Set(["feedback"]);

/** "FACTORY_RESET" reads "Factory Reset". */
export function titleCase(text: string): string {
  return text
    .toLowerCase()
    .split("_")
    .filter((word) => word !== "")
    .map((word) => word[0].toUpperCase() + word.slice(1))
    .join(" ");
}

export function describeActionVerb(action: string | null | undefined): string {
  const upper = (action ?? "").toUpperCase();
  return SENTENCES[upper] ?? VERBS[upper] ?? titleCase(upper);
}

export function describeActivity(row: { action?: string | null; table_name?: string | null }): string {
  const upper = (row.action ?? "").toUpperCase();
  if (SENTENCES[upper]) return SENTENCES[upper];
  const verb = VERBS[upper] ?? titleCase(upper);
  if (!row.table_name) return verb;
  const noun = NOUNS[row.table_name] ?? row.table_name.replaceAll("_", " ");
  return WITHOUT_ARTICLE.has(noun) ? `${verb} ${noun}` : `${verb} a ${noun}`;
}

// Never shown: bookkeeping, the store, and secrets.
const HIDDEN_FIELDS = new Set(["id", "created_at", "updated_at", "_version", "_synced", "_synced_at", "_deleted", "store_id", "pin", "password", "token"]);

export type ChangedFields = { kind: "fields"; fields: { label: string; value: string }[] } | { kind: "raw"; text: string } | { kind: "none" };

/** "total_amount" reads "Total Amount"; a leading "_" is dropped. */
function fieldLabel(name: string): string {
  return titleCase(name.replace(/^_+/, ""));
}

function fieldValue(value: unknown): string {
  if (value === null || value === "") return "N/A";
  if (typeof value === "boolean") return value ? "Yes" : "No";
  return typeof value === "object" ? JSON.stringify(value) : String(value);
}

/** The row's details as labelled fields, the raw text when it is not JSON, or nothing. */
export function changedFields(details: string | null | undefined): ChangedFields {
  if (!details) return { kind: "none" };
  let parsed: unknown;
  try {
    parsed = JSON.parse(details);
  } catch {
    return { kind: "raw", text: details };
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return { kind: "none" };
  const fields = Object.entries(parsed as Record<string, unknown>)
    .filter(([name, value]) => !HIDDEN_FIELDS.has(name.toLowerCase()) && value !== undefined)
    .map(([name, value]) => ({ label: fieldLabel(name), value: fieldValue(value) }));
  return fields.length > 0 ? { kind: "fields", fields } : { kind: "none" };
}

export interface ActivityEntry<T> {
  main: T;
  related: T[];
}

/** Neighbouring rows of one correlation id make one entry, led by its sale row, else its first row. */
export function groupActivity<T extends { correlation_id?: string | null; table_name?: string | null }>(rows: readonly T[]): ActivityEntry<T>[] {
  const groups: T[][] = [];
  for (const row of rows) {
    const last = groups[groups.length - 1];
    if (row.correlation_id && last && last[0].correlation_id === row.correlation_id) last.push(row);
    else groups.push([row]);
  }
  return groups.map((group) => {
    const main = group.find((row) => row.table_name === "sales") ?? group[0];
    return { main, related: group.filter((row) => row !== main) };
  });
}
