/**
 * A queue row as the server takes it: bookkeeping keys dropped, the record's current `_version`
 * for an UPDATE (the user may have written between batches), timestamps in the server's form,
 * and the local checks the server would otherwise refuse the row for.
 */
import { query } from "../../data/db";
import { isUuid } from "../../data/writes";
import { isSchemaTable, quoteIdentifier } from "../../data/writes/columns";
import { parsePayload, type PlannedItem } from "./push-plan";

export const INVALID_CATEGORY_ID = "Invalid category_id (not a UUID)";
const DROPPED_KEYS = ["_deleted", "_synced", "_synced_at"];
const ISO_TIMESTAMP = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?Z?$/;

export interface SyncPushItem {
  id: number;
  table_name: string;
  record_id: string;
  operation: string;
  payload: Record<string, unknown>;
  created_at: string;
  retry_count: number | null;
  last_error: string | null;
  next_retry_at: string | null;
}

export type PreparedItem = { ok: true; item: SyncPushItem } | { ok: false; reason: string };

/** 2024-05-01T10:00:00.000Z becomes 2024-05-01 10:00:00; any other text stays as it is. */
export function toServerTimestamp(value: unknown): unknown {
  if (typeof value !== "string" || !ISO_TIMESTAMP.test(value)) return value;
  return value.slice(0, 19).replace("T", " ");
}

async function currentVersion(table: string, recordId: string, frozen: unknown): Promise<unknown> {
  try {
    if (!isSchemaTable(table)) throw new Error(`Unknown table "${table}"`);
    const [row] = await query<{ _version: unknown }>(`SELECT _version FROM ${quoteIdentifier(table)} WHERE id = ?`, [recordId]);
    return row ? row._version : frozen;
  } catch (error) {
    console.warn(`[Sync] Failed to re-read current _version for ${table}/${recordId}, sending the frozen value instead:`, error);
    return frozen;
  }
}

export async function prepareItem({ row }: PlannedItem): Promise<PreparedItem> {
  const parsed = parsePayload(row.payload);
  for (const key of DROPPED_KEYS) delete parsed[key];
  if (row.operation === "UPDATE") parsed._version = await currentVersion(row.table_name, row.record_id, parsed._version);
  const payload: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(parsed)) payload[key] = toServerTimestamp(value);
  if (row.table_name === "products") {
    delete payload.brand_name;
    delete payload.supplier_id;
    if (payload.category_id !== undefined && payload.category_id !== null && !isUuid(payload.category_id)) {
      return { ok: false, reason: INVALID_CATEGORY_ID };
    }
  }
  if (row.table_name === "stock_batches") {
    delete payload.selling_price;
    if (row.operation === "INSERT" && (payload.batch_number === undefined || payload.batch_number === null || payload.batch_number === "")) {
      payload.batch_number = "Opening Stock";
    }
  }
  return { ok: true, item: { ...row, payload } };
}
