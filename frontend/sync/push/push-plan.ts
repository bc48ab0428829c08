/**
 * Which due queue rows a push sends and how they are grouped: categories first, a record's rows
 * never overtaking an older row of it that is backing off, a record's UPDATE rows merged into one
 * item, and batches of 50 that a sale's owed-stock movement joins.
 */
import type { QueueRow } from "../../data/change-queue";

export const BATCH_SIZE = 50;
/** How far past a batch's end the owed-stock look-ahead scans. */
const LOOK_AHEAD = 10;

/** A row to send, with the queue ids of the rows merged into it (its own first). */
export interface PlannedItem {
  row: QueueRow;
  queueIds: number[];
}

export const recordKey = (row: Pick<QueueRow, "table_name" | "record_id">) => `${row.table_name}\u0000${row.record_id}`;

export function parsePayload(text: string | null): Record<string, unknown> {
  try {
    const value: unknown = JSON.parse(text ?? "");
    return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

/** Every `categories` row first, the order otherwise unchanged. */
export function categoriesFirst(rows: readonly QueueRow[]): QueueRow[] {
  return [...rows.filter((row) => row.table_name === "categories"), ...rows.filter((row) => row.table_name !== "categories")];
}

/**
 * The due rows that may go in an automatic push: a record's rows wait while any older row of it
 * (in queue order, `all`) is backing off, so nothing of a record overtakes what is waiting.
 */
export function withoutRowsBehindWaiting(due: readonly QueueRow[], all: readonly QueueRow[]): QueueRow[] {
  const dueIds = new Set(due.map((row) => row.id));
  const blocked = new Set<string>();
  const sendable = new Set<number>();
  for (const row of all) {
    const key = recordKey(row);
    if (!dueIds.has(row.id)) blocked.add(key);
    else if (!blocked.has(key)) sendable.add(row.id);
  }
  return due.filter((row) => sendable.has(row.id));
}

/**
 * One item per record's UPDATE rows: the first keeps its place and carries the union of their
 * payloads (later values win) with the first payload's `_version`.
 */
export function mergeUpdates(rows: readonly QueueRow[]): PlannedItem[] {
  const updatesByRecord = new Map<string, QueueRow[]>();
  for (const row of rows) {
    if (row.operation !== "UPDATE") continue;
    const key = recordKey(row);
    const list = updatesByRecord.get(key);
    if (list) list.push(row);
    else updatesByRecord.set(key, [row]);
  }
  const items: PlannedItem[] = [];
  for (const row of rows) {
    const group = row.operation === "UPDATE" ? updatesByRecord.get(recordKey(row))! : [row];
    if (group.length === 1) {
      items.push({ row, queueIds: [row.id] });
      continue;
    }
    if (group[0] !== row) continue;
    const payloads = group.map((entry) => parsePayload(entry.payload));
    const merged: Record<string, unknown> = Object.assign({}, ...payloads);
    if ("_version" in payloads[0]) merged._version = payloads[0]._version;
    else delete merged._version;
    items.push({ row: { ...row, payload: JSON.stringify(merged) }, queueIds: group.map((entry) => entry.id) });
  }
  return items;
}

function owedStockReference(item: PlannedItem): string | null {
  if (item.row.table_name !== "stock_movements") return null;
  const payload = parsePayload(item.row.payload);
  return payload.reference_type === "backorder" && typeof payload.reference_id === "string" ? payload.reference_id : null;
}

function saleReference(item: PlannedItem): string | null {
  if (item.row.table_name !== "stock_movements") return null;
  const payload = parsePayload(item.row.payload);
  return payload.reference_type === "sale" && typeof payload.reference_id === "string" ? payload.reference_id : null;
}

/**
 * Cuts batches of 50 in order. Past each cut, the rows less than 10 beyond the batch's current end
 * are scanned: an owed-stock movement of a sale whose movements are among the batch's first 50
 * moves the end to just after it (and the scan further with it).
 */
export function cutBatches(items: readonly PlannedItem[]): PlannedItem[][] {
  const batches: PlannedItem[][] = [];
  let start = 0;
  while (start < items.length) {
    let end = Math.min(start + BATCH_SIZE, items.length);
    const sales = new Set(items.slice(start, end).map(saleReference).filter((id): id is string => id !== null));
    if (sales.size > 0) {
      for (let position = end; position < items.length && position < end + LOOK_AHEAD; position++) {
        const reference = owedStockReference(items[position]);
        if (reference !== null && sales.has(reference)) end = position + 1;
      }
    }
    batches.push(items.slice(start, end));
    start = end;
  }
  return batches;
}
