/**
 * Checking every batch of the active store against its movement log, rebuilding ("folding") the
 * batches the log can explain, and the daily self-heal. A batch holding more than its log ever
 * brought in is never folded (the device lacks part of its history), nor one whose pulled
 * movements still wait for it. The sums are taken per batch in SQL, one statement for all.
 */
import { getActiveStoreId, sqlFor, transaction, type Tx } from "@/data/db";
import { logAction } from "@/data/writes";
import { logCrash } from "@/foundation/crash-log";
import { getTillInspectionSession } from "@/identity/inspection-session";
import { movementLogIsComplete } from "./batch-quantities";
import { toNumber } from "./ledger";

export type IntegrityVerdict = "unreconstructable" | "consistent" | "pending" | "diverged";

export interface BatchIntegrity {
  batchId: string;
  productId: string;
  batchQuantity: number;
  movementQuantity: number;
  movementCount: number;
  verdict: IntegrityVerdict;
  delta: number;
}

export interface IntegrityReport {
  checked: number;
  consistent: number;
  diverged: number;
  pending: number;
  unreconstructable: number;
  netUnitDelta: number;
  divergedBatches: BatchIntegrity[];
  unreconstructableBatches: BatchIntegrity[];
}

export type IntegritySummary = Pick<IntegrityReport, "checked" | "diverged" | "pending" | "unreconstructable" | "netUnitDelta">;

export interface FoldResult {
  folded: number;
  refused: number;
  unitsCorrected: number;
  refusedBatchIds: string[];
}

export const TILL_REPAIR_ACTIONS = { fold: "ADMIN_TILL_FOLD_STOCK_QUANTITIES", autoHeal: "AUTO_HEAL_STOCK_QUANTITIES" } as const;

export const NO_ACTIVE_STORE_MESSAGE = "No active store on this device, so there is nothing safe to rebuild.";
export const MOVEMENTS_CATCHING_UP_MESSAGE =
  "This device is still catching up on stock movements, so its log cannot rebuild quantities yet. Let the sync finish and try again.";

const REPORTED_BATCHES = 10;

// Per batch: its stored quantity against the sums of its live log, and the verdict in the order
// they are decided. Consistent and pending batches come back as one counted row each; diverged and
// unreconstructable ones one row apiece, so a large store's check hands over only what is wrong.
const VERIFY_SQL = (storeFilter: string) => `
  WITH logs AS (
    SELECT stock_batch_id, SUM(quantity) AS total, SUM(CASE WHEN quantity > 0 THEN quantity ELSE 0 END) AS inbound, COUNT(*) AS movements
      FROM stock_movements WHERE _deleted = 0 GROUP BY stock_batch_id
  ), per AS (
    SELECT b.id AS batchId, b.product_id AS productId, COALESCE(b.quantity, 0) AS stored,
           MAX(0, COALESCE(l.total, 0)) AS onHand, COALESCE(l.movements, 0) AS movements,
           CASE WHEN COALESCE(b.quantity, 0) > COALESCE(l.inbound, 0) THEN 'unreconstructable'
                WHEN COALESCE(b.quantity, 0) = MAX(0, COALESCE(l.total, 0)) THEN 'consistent'
                WHEN b.id IN (SELECT stock_batch_id FROM _pending_stock_deltas) THEN 'pending'
                ELSE 'diverged' END AS verdict
      FROM stock_batches b LEFT JOIN logs l ON l.stock_batch_id = b.id
     WHERE b._deleted = 0 AND b.is_active = 1 ${storeFilter}
  )
  SELECT verdict, batchId, productId, stored, onHand, movements, 1 AS n FROM per WHERE verdict IN ('diverged', 'unreconstructable')
  UNION ALL
  SELECT verdict, NULL, NULL, NULL, NULL, NULL, COUNT(*) FROM per WHERE verdict IN ('consistent', 'pending') GROUP BY verdict
  ORDER BY 1, 2`;

type VerifyRow = { verdict: IntegrityVerdict; batchId: string | null; productId: string | null; stored: unknown; onHand: unknown; movements: unknown; n: unknown };

async function verifyIn(tx?: Tx): Promise<IntegrityReport> {
  const storeId = getActiveStoreId();
  const rows = await sqlFor(tx).query<VerifyRow>(VERIFY_SQL(storeId ? "AND b.store_id = ?" : ""), storeId ? [storeId] : []);
  const report: IntegrityReport = { checked: 0, consistent: 0, diverged: 0, pending: 0, unreconstructable: 0, netUnitDelta: 0, divergedBatches: [], unreconstructableBatches: [] };
  for (const row of rows) {
    const count = toNumber(row.n);
    report.checked += count;
    report[row.verdict] += count;
    if (row.verdict !== "diverged" && row.verdict !== "unreconstructable") continue;
    const batchQuantity = toNumber(row.stored);
    const movementQuantity = toNumber(row.onHand);
    const record: BatchIntegrity = {
      batchId: String(row.batchId),
      productId: String(row.productId),
      batchQuantity,
      movementQuantity,
      movementCount: toNumber(row.movements),
      verdict: row.verdict,
      delta: batchQuantity - movementQuantity,
    };
    (row.verdict === "diverged" ? report.divergedBatches : report.unreconstructableBatches).push(record);
    report.netUnitDelta += record.delta;
  }
  return report;
}

/** The live, active batches (of the active store when one is active) against their movement log. */
export function verifyStockIntegrity(): Promise<IntegrityReport> {
  return verifyIn();
}

export function summarizeIntegrity(report: IntegrityReport): IntegritySummary {
  const { checked, diverged, pending, unreconstructable, netUnitDelta } = report;
  return { checked, diverged, pending, unreconstructable, netUnitDelta };
}

/** An audit row of a repair on this till, acting as the till-inspection session's admin when one is open; never fails. */
export async function logTillRepair(action: string, recordId: string, details: Record<string, unknown>): Promise<void> {
  const session = getTillInspectionSession();
  const adminId = typeof session?.admin?.id === "string" ? session.admin.id : null;
  try {
    await logAction(
      action,
      "admin_till_sessions",
      recordId,
      {
        ...details,
        admin_id: adminId,
        admin_email: session?.admin?.email ?? null,
        session_id: session?.sessionId ?? null,
        device_id: session?.deviceId ?? null,
        store_id: session?.storeId ?? null,
      },
      undefined,
      undefined,
      adminId,
    );
  } catch {
    // a repair's record never fails the repair
  }
}

/** Rebuilds every diverged batch from its log in one transaction; unreconstructable ones are refused. */
export async function foldStockQuantities(trigger = "support"): Promise<FoldResult> {
  const storeId = getActiveStoreId();
  if (!storeId) throw new Error(NO_ACTIVE_STORE_MESSAGE);
  const result = await transaction(async (tx) => {
    const [window] = await tx.query<{ server_cursor: string | null }>("SELECT server_cursor FROM _sync_state WHERE store_id = ? AND table_name = 'stock_movements'", [storeId]);
    if (window?.server_cursor) throw new Error(MOVEMENTS_CATCHING_UP_MESSAGE);
    const report = await verifyIn(tx);
    let unitsCorrected = 0;
    for (const batch of report.divergedBatches) {
      await tx.execute("UPDATE stock_batches SET quantity = ? WHERE id = ?", [batch.movementQuantity, batch.batchId]);
      unitsCorrected += Math.abs(batch.delta);
    }
    // Announced when the transaction ends, so the cached queries of batches refresh.
    if (report.divergedBatches.length > 0) tx.touch("stock_batches");
    return { folded: report.divergedBatches.length, refused: report.unreconstructable, unitsCorrected, refusedBatchIds: report.unreconstructableBatches.map((batch) => batch.batchId) };
  });
  await logTillRepair(trigger === "auto-heal" ? TILL_REPAIR_ACTIONS.autoHeal : TILL_REPAIR_ACTIONS.fold, storeId, {
    folded: result.folded,
    refused: result.refused,
    units_corrected: result.unitsCorrected,
    trigger,
  });
  return result;
}

const signed = (units: number) => `${units >= 0 ? "+" : ""}${units}`;

/** The daily self-heal: folds what diverged when it is safe, and reports what it did; never throws. */
export async function healStockIntegrity(): Promise<void> {
  try {
    const report = await verifyStockIntegrity();
    if (report.diverged === 0 && report.unreconstructable === 0) return;
    let skipped: string | null = null;
    if (report.diverged > 0) {
      if (getTillInspectionSession()) skipped = "inspection-session";
      else if (!(await movementLogIsComplete())) skipped = "movement-log-incomplete";
    }
    let fold: FoldResult = { folded: 0, refused: report.unreconstructable, unitsCorrected: 0, refusedBatchIds: report.unreconstructableBatches.map((batch) => batch.batchId) };
    let divergedAfter = 0;
    if (report.diverged > 0 && skipped === null) {
      fold = await foldStockQuantities("auto-heal");
      if (fold.folded > 0) divergedAfter = (await verifyStockIntegrity()).diverged;
    }
    const net = signed(report.netUnitDelta);
    const message =
      skipped !== null
        ? `Stock integrity: ${report.diverged} batch(es) disagree with their movement log (net ${net} units); auto-heal skipped (${skipped})`
        : divergedAfter > 0
          ? `Stock auto-heal did not converge: ${divergedAfter} of ${report.diverged} batch(es) still disagree with their movement log after folding ${fold.folded}`
          : `Stock auto-heal corrected ${fold.folded} batch(es) of ${report.checked} (net ${net} units), ${report.unreconstructable} refused as unreconstructable`;
    const worst = [...report.divergedBatches]
      .sort((a, b) => Math.abs(b.delta) - Math.abs(a.delta))
      .slice(0, REPORTED_BATCHES)
      .map(({ batchId, productId, delta }) => ({ batchId, productId, delta }));
    await logCrash(new Error(message), false, {
      area: "stock-autoheal",
      informational: true,
      ...summarizeIntegrity(report),
      folded: fold.folded,
      unitsCorrected: fold.unitsCorrected,
      divergedAfter,
      ...(skipped !== null ? { healSkipped: skipped } : {}),
      worstDiverged: JSON.stringify(worst),
      refusedBatchIds: JSON.stringify(fold.refusedBatchIds.slice(0, REPORTED_BATCHES)),
    });
  } catch (error) {
    console.error("Stock auto-heal failed:", error);
  }
}
