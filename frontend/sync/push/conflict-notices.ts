/** Telling the user about changes the server refused for good in a push. */
import { toast } from "sonner";

export interface FreshConflict {
  table_name: string;
  record_id: string;
  reason: string;
  operation: string;
}

const SUMMARY_ABOVE = 5;
const QUIET_TABLES = new Set(["feedback", "audit_logs"]);

const TABLE_LABELS: Readonly<Record<string, string>> = {
  products: "a product",
  stock_batches: "a stock batch",
  customers: "a customer",
  sales: "a sale",
  categories: "a category",
  suppliers: "a supplier",
  expenses: "an expense",
  purchase_orders: "a purchase order",
  prescriptions: "a prescription",
  users: "a staff account",
  stores: "a store",
};

export function tableLabel(table: string): string {
  return TABLE_LABELS[table] ?? `a ${table.replaceAll("_", " ")} record`;
}

/** Refusals the user is not told about: their own access, background records, and a sale line's repeated update. */
function isQuiet(conflict: FreshConflict): boolean {
  return (
    conflict.reason === "permission_denied" ||
    QUIET_TABLES.has(conflict.table_name) ||
    (conflict.table_name === "sale_items" && conflict.operation === "UPDATE" && conflict.reason === "version_conflict")
  );
}

/** The warning texts for a push's fresh conflicts: one each, or one summary above five. */
export function conflictNoticeTexts(fresh: readonly FreshConflict[]): string[] {
  const shown = fresh.filter((conflict) => {
    if (!isQuiet(conflict)) return true;
    console.info(`[Sync] Refused change not shown: ${conflict.table_name}/${conflict.record_id} (${conflict.reason})`);
    return false;
  });
  if (shown.length > SUMMARY_ABOVE) {
    return [`${shown.length} changes could not be saved because the records changed since those edits. The server's current versions were kept.`];
  }
  return shown.map(
    (conflict) => `A change to ${tableLabel(conflict.table_name)} could not be saved because the record changed since this edit. The server's current version was kept.`,
  );
}

export function announceConflicts(fresh: readonly FreshConflict[], retried: readonly FreshConflict[]): void {
  for (const conflict of retried) {
    // A retried edit meeting a conflict is most likely its own earlier attempt, already applied.
    console.info(`[Sync] Retried change refused (${conflict.reason}): ${conflict.table_name}/${conflict.record_id}`);
  }
  for (const text of conflictNoticeTexts(fresh)) toast.warning(text);
}
