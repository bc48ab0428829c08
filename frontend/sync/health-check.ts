/**
 * The daily comparison of row counts with the server, and the support console's quantity
 * reconcile. Neither interrupts work: the check only records, and may start a full resync until
 * two checks in a row show no improvement.
 */
import { getActiveStoreId, isWriterTab, query, transaction } from "../data/db";
import { logCrash } from "../foundation/crash-log";
import { readJson, readRaw, removeKey, writeJson, writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";
import { hasStoredLastSyncTime } from "../foundation/storage/named-keys";
import { isImpersonatedSession } from "../identity/session-storage";
import { healStockIntegrity, movementLogIsComplete } from "../stock";
import { apiClient } from "./api-client";
import { isIntervalElapsed } from "./sync-outcome";
import { forceFullResync, sync } from "./sync-run";
import { getToken } from "./token-store";

export const HEALTH_CHECK_TABLES = ["products", "stock_batches", "sales", "customers", "categories"] as const;
const HEALTH_CHECK_INTERVAL_MS = 86_400_000;
const GIVE_UP_AFTER = 2;

interface Deficit {
  local: number;
  server: number;
}

interface DeficitState {
  gaps: Record<string, number>;
  nonImprovingCount: number;
}

function readDeficitState(): DeficitState | null {
  const state = readJson<unknown>(STORAGE_KEYS.syncHealthDeficitState, null);
  if (!state || typeof state !== "object") return null;
  const { gaps, nonImprovingCount } = state as Partial<DeficitState>;
  if (!gaps || typeof gaps !== "object") return null;
  return { gaps, nonImprovingCount: Number(nonImprovingCount) || 0 };
}

function mayCheck(storeId: string | null): storeId is string {
  if (isImpersonatedSession() || !isWriterTab()) return false;
  if (typeof navigator !== "undefined" && navigator.onLine === false) return false;
  if (!getToken() || !hasStoredLastSyncTime()) return false;
  if (!isIntervalElapsed(readRaw(STORAGE_KEYS.lastSyncHealthCheck), HEALTH_CHECK_INTERVAL_MS)) return false;
  return storeId !== null;
}

/** The daily health check; the store context calls it after each good automatic sync it starts. */
export async function checkSyncHealth(): Promise<void> {
  try {
    const storeId = getActiveStoreId();
    if (!mayCheck(storeId)) return;
    const answer = await apiClient.getSyncCounts(storeId);
    if (!answer?.success) return;
    writeRaw(STORAGE_KEYS.lastSyncHealthCheck, String(Date.now()));
    await healStockIntegrity();
    const counts = answer.counts ?? {};
    const deficits: Record<string, Deficit> = {};
    const gaps: Record<string, number> = {};
    for (const table of HEALTH_CHECK_TABLES) {
      const server = Number(counts[table]);
      if (!Number.isFinite(server)) continue;
      const [row] = await query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table} WHERE (store_id = ? OR store_id IS NULL) AND (_deleted = 0 OR _deleted IS NULL)`, [storeId]);
      const local = Number(row?.n ?? 0);
      if (local < server) {
        deficits[table] = { local, server };
        gaps[table] = server - local;
      }
    }
    if (Object.keys(deficits).length === 0) {
      removeKey(STORAGE_KEYS.syncHealthDeficitState);
      return;
    }
    const previous = readDeficitState();
    const improved = !previous || Object.entries(previous.gaps).some(([table, gap]) => Number(gap) > (gaps[table] ?? 0));
    const nonImprovingCount = improved ? 0 : previous.nonImprovingCount + 1;
    const givingUp = nonImprovingCount >= GIVE_UP_AFTER;
    writeJson(STORAGE_KEYS.syncHealthDeficitState, { gaps, nonImprovingCount } satisfies DeficitState);
    const figures = JSON.stringify(deficits);
    const message = givingUp
      ? `Sync health check: this device has a persistent deficit a resync hasn't fixed after ${nonImprovingCount} attempts - likely a permanently unrecoverable row (see pull's UNIQUE-collision give-up), not a stuck cursor: ${figures}`
      : `Sync health check found this device behind the server: ${figures}`;
    await logCrash(new Error(message), false, { area: "sync-health-check", deficits: figures, givingUp: givingUp ? "true" : "false", ...(givingUp ? {} : { informational: true }) });
    if (!givingUp) await forceFullResync();
  } catch (error) {
    console.warn("Sync health check failed:", error);
  }
}

interface ReconcileMovement {
  id?: unknown;
  stock_batch_id?: unknown;
  product_id?: unknown;
  store_id?: unknown;
  movement_type?: unknown;
  quantity?: unknown;
  reason?: unknown;
  performed_by?: unknown;
  movement_date?: unknown;
  created_at?: unknown;
  updated_at?: unknown;
}

const MOVEMENT_FIELDS = ["id", "stock_batch_id", "product_id", "store_id", "movement_type", "quantity", "reason", "performed_by", "movement_date", "created_at", "updated_at"] as const;

const asParam = (value: unknown) => (typeof value === "string" || typeof value === "number" ? value : null);

/** Syncs, then has the server correct its movement log to this device's batch quantities. */
export async function reconcileStockQuantities(): Promise<{ reconciled: number; checked: number }> {
  const result = await sync(true);
  if (!result.success) throw new Error(typeof result.error === "string" && result.error ? result.error : "Could not sync with the cloud before reconciling.");
  if (!(await movementLogIsComplete())) throw new Error("This device is still rebuilding its stock history. Wait for the sync to finish, then try again.");
  const storeId = getActiveStoreId();
  const batches = await query<{ id: string; quantity: unknown }>(
    `SELECT id, quantity FROM stock_batches WHERE (_deleted = 0 OR _deleted IS NULL) ${storeId ? "AND store_id = ?" : ""}`,
    storeId ? [storeId] : [],
  );
  if (batches.length === 0) return { reconciled: 0, checked: 0 };
  const answer = await apiClient.reconcileStockQuantities({
    batches: batches.map((batch) => ({ id: batch.id, quantity: Math.max(0, Math.round(Number(batch.quantity) || 0)) })),
  }, storeId);
  const movements = Array.isArray(answer?.movements) ? (answer.movements as ReconcileMovement[]) : [];
  const now = new Date().toISOString();
  if (movements.length > 0) {
    await transaction(async (tx) => {
      for (const movement of movements) {
        if (typeof movement?.id !== "string") continue;
        await tx.execute(
          `INSERT OR IGNORE INTO stock_movements (${MOVEMENT_FIELDS.join(", ")}, _version, _synced, _synced_at, _deleted)
           VALUES (${MOVEMENT_FIELDS.map(() => "?").join(", ")}, 1, 1, ?, 0)`,
          [...MOVEMENT_FIELDS.map((field) => asParam(movement[field])), now],
        );
      }
    });
  }
  return { reconciled: Number(answer?.reconciled) || 0, checked: Number(answer?.checked) || 0 };
}
