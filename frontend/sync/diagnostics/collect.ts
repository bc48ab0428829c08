/**
 * Every figure of this device's sync machinery and stock, read from the local database for the
 * device report and the diagnostics panel. Collecting never writes: only SELECTs, and the
 * delivery-age histogram is peeked at, not drained. The figures of store data are those of the
 * active store when one is active.
 */
import { CRASH_REPORT_QUEUE_ROW_SQL, peekDeliveredAges, STUCK_RETRY_COUNT, type DeliveredAges } from "@/data/change-queue";
import { getActiveStoreId, query, SCHEMA_SQL, STORE_SCOPED_TABLES, type SqlParam } from "@/data/db";
import { quoteIdentifier } from "@/data/writes";
import { verifyStockIntegrity, type IntegrityReport } from "@/stock/stock-integrity";
import { QUANTITY_ONLY_BATCH_KEYS } from "../pull";
import { canonicaliseReason } from "../push/refusal-reasons";
import { readSyncOutcome, type SyncOutcome } from "../sync-outcome";

export const CHRONIC_DELTA_ATTEMPTS = 10;

export interface QueueTableFigures {
  table_name: string;
  pending: number;
  retrying: number;
  oldest: string | null;
  last_error: string | null;
}

export interface SyncWindowFigures {
  table_name: string;
  last_synced_at: string | null;
  server_cursor: string | null;
  rewind_count: number;
  rewound_from: string | null;
}

export interface PendingDeltaFigures {
  movement_id: string;
  stock_batch_id: string;
  quantity: number;
  attempts: number;
}

export interface StuckRow {
  table_name: string;
  record_id: string;
  operation: string;
  retry_count: number;
  next_retry_at: string | null;
  created_at: string;
  reason: string;
  payload_store_id: string | null;
}

export interface ConflictGroup {
  table_name: string;
  reason: string;
  count: number;
  latest: string | null;
}

export interface BatchConflict {
  record_id: string;
  reason: string;
  fields: string | null;
  detected_at: string;
  resolved_at: string | null;
}

export interface BatchCost {
  id: string;
  cost_price: number | null;
  quantity: number;
  _version: number | null;
  updated_at: string | null;
  shielded: boolean;
}

export interface CrashRecord {
  area: string;
  message: string;
  occurrence_count: number;
  last_occurred_at: string | null;
  synced: boolean;
}

export interface DeviceDiagnostics {
  queue: QueueTableFigures[];
  queueTotal: number;
  crashTelemetryQueued: number;
  syncState: SyncWindowFigures[];
  pendingDeltas: PendingDeltaFigures[];
  deltas: { total: number; maxAttempts: number; chronic: number; productMissing: number };
  conflicts: number;
  integrity: Pick<IntegrityReport, "checked" | "diverged" | "pending" | "unreconstructable" | "netUnitDelta"> & {
    divergedBatches: { batchId: string; batchQuantity: number; movementQuantity: number; delta: number }[];
  };
  resolution: { products: number; unresolvableCategory: number; productsWithoutBatches: number; batchesWithoutMovements: number };
  stuckRows: StuckRow[];
  conflictGroups: ConflictGroup[];
  batchConflicts: BatchConflict[];
  batchCosts: BatchCost[];
  lastSyncOutcome: SyncOutcome | null;
  orphans: { table_name: string; count: number }[];
  crashes: CrashRecord[];
  missingTables: string[];
  /** The delivery-age histogram as stored, or null when none is. */
  deliveredAges: DeliveredAges | null;
}

const LIVE = (alias: string) => `COALESCE(${alias}._deleted, 0) = 0`;
const num = (value: unknown) => Number(value ?? 0) || 0;
const textOrNull = (value: unknown) => (value === null || value === undefined ? null : String(value));

async function count(sql: string, params: SqlParam[] = []): Promise<number> {
  const [row] = await query<{ n: unknown }>(sql, params);
  return num(row?.n);
}

/** The figure, or `fallback` when its query fails (the figures that tolerate a failure). */
async function tolerant<T>(read: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await read();
  } catch {
    return fallback;
  }
}

/** "AND <alias>.store_id = ?" and its parameter when a store is active. */
function storeFilter(storeId: string | null, alias: string): [string, SqlParam[]] {
  return storeId ? [`AND ${alias}.store_id = ?`, [storeId]] : ["", []];
}

async function readQueue(): Promise<QueueTableFigures[]> {
  const rows = await query(
    `SELECT q.table_name AS table_name, COUNT(*) AS pending, SUM(CASE WHEN q.retry_count > 0 THEN 1 ELSE 0 END) AS retrying,
            MIN(q.created_at) AS oldest,
            (SELECT e.last_error FROM _sync_queue e
              WHERE e.table_name = q.table_name AND e.last_error IS NOT NULL AND e.last_error <> ''
              ORDER BY e.id DESC LIMIT 1) AS last_error
       FROM _sync_queue q GROUP BY q.table_name ORDER BY pending DESC, q.table_name`,
  );
  return rows.map((row) => ({
    table_name: String(row.table_name),
    pending: num(row.pending),
    retrying: num(row.retrying),
    oldest: textOrNull(row.oldest),
    last_error: textOrNull(row.last_error),
  }));
}

async function readSyncState(storeId: string | null): Promise<SyncWindowFigures[]> {
  const rows = await query(
    "SELECT table_name, last_synced_at, server_cursor, rewind_count, rewound_from FROM _sync_state WHERE store_id = ? ORDER BY table_name",
    [storeId ?? ""],
  );
  return rows.map((row) => ({
    table_name: String(row.table_name),
    last_synced_at: textOrNull(row.last_synced_at),
    server_cursor: textOrNull(row.server_cursor),
    rewind_count: num(row.rewind_count),
    rewound_from: textOrNull(row.rewound_from),
  }));
}

async function readDeltas(): Promise<Pick<DeviceDiagnostics, "pendingDeltas" | "deltas">> {
  const pending = await query("SELECT movement_id, stock_batch_id, quantity, attempts FROM _pending_stock_deltas ORDER BY attempts DESC, movement_id LIMIT 50");
  const [totals] = await query(
    `SELECT COUNT(*) AS total, COALESCE(MAX(attempts), 0) AS max_attempts,
            SUM(CASE WHEN attempts >= ? THEN 1 ELSE 0 END) AS chronic FROM _pending_stock_deltas`,
    [CHRONIC_DELTA_ATTEMPTS],
  );
  const productMissing = await tolerant(
    () =>
      count(
        `SELECT COUNT(*) AS n FROM _pending_stock_deltas d
           LEFT JOIN stock_movements m ON m.id = d.movement_id
           LEFT JOIN products p ON p.id = m.product_id
          WHERE p.id IS NULL OR COALESCE(p._deleted, 0) = 1`,
      ),
    0,
  );
  return {
    pendingDeltas: pending.map((row) => ({
      movement_id: String(row.movement_id),
      stock_batch_id: String(row.stock_batch_id),
      quantity: num(row.quantity),
      attempts: num(row.attempts),
    })),
    deltas: { total: num(totals?.total), maxAttempts: num(totals?.max_attempts), chronic: num(totals?.chronic), productMissing },
  };
}

async function readResolution(storeId: string | null): Promise<DeviceDiagnostics["resolution"]> {
  const [products, productParams] = storeFilter(storeId, "p");
  const [batches, batchParams] = storeFilter(storeId, "b");
  return {
    products: await count(`SELECT COUNT(*) AS n FROM products p WHERE ${LIVE("p")} ${products}`, productParams),
    unresolvableCategory: await count(
      `SELECT COUNT(*) AS n FROM products p WHERE ${LIVE("p")} ${products} AND p.category_id IS NOT NULL AND p.category_id <> ''
          AND NOT EXISTS (SELECT 1 FROM categories c WHERE c.id = p.category_id AND ${LIVE("c")})`,
      productParams,
    ),
    productsWithoutBatches: await count(
      `SELECT COUNT(*) AS n FROM products p WHERE ${LIVE("p")} ${products}
          AND NOT EXISTS (SELECT 1 FROM stock_batches b WHERE b.product_id = p.id AND ${LIVE("b")} AND b.is_active = 1)`,
      productParams,
    ),
    batchesWithoutMovements: await count(
      `SELECT COUNT(*) AS n FROM stock_batches b WHERE ${LIVE("b")} AND b.is_active = 1 AND b.quantity > 0 ${batches}
          AND NOT EXISTS (SELECT 1 FROM stock_movements m WHERE m.stock_batch_id = b.id AND ${LIVE("m")})`,
      batchParams,
    ),
  };
}

function payloadObject(payload: unknown): Record<string, unknown> | null {
  if (typeof payload !== "string") return null;
  try {
    const parsed: unknown = JSON.parse(payload);
    return parsed && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

async function readStuckRows(): Promise<StuckRow[]> {
  const rows = await query(
    `SELECT table_name, record_id, operation, retry_count, next_retry_at, created_at, last_error, payload FROM _sync_queue
      WHERE retry_count >= ? ORDER BY retry_count DESC, created_at ASC, id ASC LIMIT 50`,
    [STUCK_RETRY_COUNT],
  );
  return rows.map((row) => {
    const storeId = payloadObject(row.payload)?.store_id;
    return {
      table_name: String(row.table_name),
      record_id: String(row.record_id),
      operation: String(row.operation),
      retry_count: num(row.retry_count),
      next_retry_at: textOrNull(row.next_retry_at),
      created_at: String(row.created_at),
      reason: canonicaliseReason(textOrNull(row.last_error)),
      payload_store_id: typeof storeId === "string" ? storeId : null,
    };
  });
}

async function readConflicts(): Promise<Pick<DeviceDiagnostics, "conflicts" | "conflictGroups" | "batchConflicts">> {
  const groups = await query(
    `SELECT table_name, reason, COUNT(*) AS count, MAX(detected_at) AS latest FROM _sync_conflicts
      WHERE resolved_at IS NULL GROUP BY table_name, reason ORDER BY latest DESC LIMIT 20`,
  );
  const batch = await query(
    `SELECT record_id, reason, fields, detected_at, resolved_at FROM _sync_conflicts
      WHERE table_name = 'stock_batches' ORDER BY detected_at DESC, id DESC LIMIT 50`,
  );
  return {
    conflicts: await count("SELECT COUNT(*) AS n FROM _sync_conflicts WHERE resolved_at IS NULL"),
    conflictGroups: groups.map((row) => ({ table_name: String(row.table_name), reason: String(row.reason), count: num(row.count), latest: textOrNull(row.latest) })),
    batchConflicts: batch.map((row) => ({
      record_id: String(row.record_id),
      reason: String(row.reason),
      fields: textOrNull(row.fields),
      detected_at: String(row.detected_at),
      resolved_at: textOrNull(row.resolved_at),
    })),
  };
}

/** A queued batch change a pull must not overwrite: anything but an UPDATE of quantity keys only. */
function shieldsBatch(operation: unknown, payload: unknown): boolean {
  if (operation !== "UPDATE") return true;
  const fields = payloadObject(payload);
  return fields === null || Object.keys(fields).some((key) => !QUANTITY_ONLY_BATCH_KEYS.has(key));
}

async function readBatchCosts(storeId: string | null): Promise<BatchCost[]> {
  const [filter, params] = storeFilter(storeId, "b");
  const queued = await query("SELECT record_id, operation, payload FROM _sync_queue WHERE table_name = 'stock_batches'");
  const queuedIds = new Set(queued.map((row) => String(row.record_id)));
  const shieldedByQueue = new Set(queued.filter((row) => shieldsBatch(row.operation, row.payload)).map((row) => String(row.record_id)));
  const rows = await query(`SELECT id, cost_price, quantity, _version, updated_at, _synced FROM stock_batches b WHERE ${LIVE("b")} ${filter}`, params);
  const batches = rows.map((row) => {
    const id = String(row.id);
    const unsyncedUnqueued = num(row._synced) === 0 && !queuedIds.has(id);
    return {
      id,
      cost_price: row.cost_price === null || row.cost_price === undefined ? null : num(row.cost_price),
      quantity: num(row.quantity),
      _version: row._version === null || row._version === undefined ? null : num(row._version),
      updated_at: textOrNull(row.updated_at),
      shielded: unsyncedUnqueued || shieldedByQueue.has(id),
    };
  });
  const value = (batch: BatchCost) => batch.quantity * (batch.cost_price ?? 0);
  batches.sort((a, b) => Number(b.shielded) - Number(a.shielded) || value(b) - value(a));
  return batches.slice(0, 100);
}

async function readOrphans(storeId: string | null): Promise<DeviceDiagnostics["orphans"]> {
  const orphans: DeviceDiagnostics["orphans"] = [];
  for (const table of STORE_SCOPED_TABLES) {
    const [filter, params] = storeFilter(storeId, "t");
    const n = await tolerant(
      () =>
        count(
          `SELECT COUNT(*) AS n FROM ${quoteIdentifier(table)} t
            WHERE COALESCE(t._synced, 0) = 0 AND ${LIVE("t")} ${filter}
              AND NOT EXISTS (SELECT 1 FROM _sync_queue q WHERE q.table_name = ? AND q.record_id = t.id)`,
          [...params, table],
        ),
      0,
    );
    if (n > 0) orphans.push({ table_name: table, count: n });
  }
  return orphans.sort((a, b) => b.count - a.count);
}

async function readCrashes(): Promise<CrashRecord[]> {
  const rows = await query(
    `SELECT fingerprint, occurrence_count, last_occurred_at, _synced FROM feedback
      WHERE type = 'bug' AND fingerprint IS NOT NULL
      ORDER BY COALESCE(last_occurred_at, created_at) DESC LIMIT 20`,
  );
  return rows.map((row) => {
    const fingerprint = String(row.fingerprint ?? "");
    const bar = fingerprint.indexOf("|");
    return {
      area: (bar < 0 ? fingerprint : fingerprint.slice(0, bar)) || "unknown",
      message: bar < 0 ? "" : fingerprint.slice(bar + 1),
      occurrence_count: row.occurrence_count === null || row.occurrence_count === undefined ? 1 : num(row.occurrence_count),
      last_occurred_at: textOrNull(row.last_occurred_at),
      synced: num(row._synced) === 1,
    };
  });
}

/** Every table the base schema creates. */
export function schemaTableNames(schema: string = SCHEMA_SQL): string[] {
  return [...schema.matchAll(/CREATE TABLE IF NOT EXISTS\s+("?)(\w+)\1/gi)].map((match) => match[2]);
}

async function readMissingTables(): Promise<string[]> {
  const present = new Set((await query<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'table'")).map((row) => row.name));
  return schemaTableNames().filter((name) => !present.has(name));
}

export async function collectDeviceDiagnostics(): Promise<DeviceDiagnostics> {
  const storeId = getActiveStoreId();
  const queue = await readQueue();
  const integrity = await verifyStockIntegrity();
  return {
    queue,
    queueTotal: queue.reduce((total, table) => total + table.pending, 0),
    crashTelemetryQueued: await count(`SELECT COUNT(*) AS n FROM _sync_queue q WHERE ${CRASH_REPORT_QUEUE_ROW_SQL}`),
    syncState: await readSyncState(storeId),
    ...(await readDeltas()),
    ...(await readConflicts()),
    integrity: {
      checked: integrity.checked,
      diverged: integrity.diverged,
      pending: integrity.pending,
      unreconstructable: integrity.unreconstructable,
      netUnitDelta: integrity.netUnitDelta,
      divergedBatches: integrity.divergedBatches.map(({ batchId, batchQuantity, movementQuantity, delta }) => ({ batchId, batchQuantity, movementQuantity, delta })),
    },
    resolution: await readResolution(storeId),
    stuckRows: await readStuckRows(),
    batchCosts: await readBatchCosts(storeId),
    lastSyncOutcome: readSyncOutcome(),
    orphans: await readOrphans(storeId),
    crashes: await readCrashes(),
    missingTables: await readMissingTables(),
    deliveredAges: peekDeliveredAges(),
  };
}
