/**
 * The push: due queue rows go to the cloud in batches; what it accepted is settled as synced, what
 * it refused for now backs off, what it refused for good is logged as a conflict, and the ids,
 * versions and purges it hands back are applied, each batch in one transaction.
 *
 * A record's rows keep their order: once one of them is refused, fails or rides in a failed batch,
 * the record's later rows stay queued for the rest of the push.
 */
import {
  getPendingSyncItems,
  markConflictSettled,
  markSynced,
  recordSyncFailure,
  type QueueRow,
  type SyncedRecord,
} from "../../data/change-queue";
import { isStoreScopedTable, query, transaction, type Tx } from "../../data/db";
import { isSchemaTable, quoteIdentifier } from "../../data/writes/columns";
import { isExpectedSyncNoise } from "../../foundation/crash-log";
import { apiClient } from "../api-client";
import { conflictFieldList, recordTerminalConflict, resolveConflictsForRecords } from "../conflicts/conflict-log";
import { applyIdMap } from "../conflicts/identity-remap";
import { rewindPullWindow } from "../pull/pull-windows";
import { resolveSyncRun, type SyncRun } from "../sync-run-identity";
import { deleteDeliveredResults, readPendingCommandResults, runSyncCommands, type SyncCommandResult } from "./command-results";
import { announceConflicts, type FreshConflict } from "./conflict-notices";
import { buildQueueStateReport, buildStockFingerprint, buildTableFingerprint } from "./health-figures";
import { attributeStorelessProductsFromEvidence } from "./legacy-attribution";
import { prepareItem, type SyncPushItem } from "./prepare-items";
import { categoriesFirst, cutBatches, mergeUpdates, parsePayload, recordKey, withoutRowsBehindWaiting, type PlannedItem } from "./push-plan";
import { canonicaliseReason, REWINDING_REASONS, TERMINAL_REASONS } from "./refusal-reasons";

/** The pause between batches keeps the server's load per device bounded; tests and benches shorten it. */
export const pushPacing = {
  pauseMs: 1100,
  sleep: (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms)),
};

export interface PushOutcome {
  pushed: number;
  failedBatches: number;
}

export interface SyncPushResult {
  success?: boolean;
  failed?: { id?: unknown; table_name?: unknown; record_id?: unknown; reason?: unknown }[];
  id_map?: Record<string, Record<string, unknown>>;
  versions?: Record<string, Record<string, unknown>>;
  purged_ids?: Record<string, unknown[]>;
  sync_commands?: unknown[];
  message?: string;
}

type Figures = { stock_fingerprint: unknown; table_fingerprint: unknown; queue_state: unknown };

const NEVER_PULLED = new Set(["feedback"]);
const QUIET_CONFLICT_TABLES = new Set(["audit_logs", "feedback"]);
const IDS_PER_STATEMENT = 500;

const placeholders = (count: number) => Array.from({ length: count }, () => "?").join(", ");

function chunks<T>(items: readonly T[]): T[][] {
  const out: T[][] = [];
  for (let start = 0; start < items.length; start += IDS_PER_STATEMENT) out.push(items.slice(start, start + IDS_PER_STATEMENT));
  return out;
}

function serverTable(table: string, field: string): boolean {
  if (isSchemaTable(table)) return true;
  console.warn(`[Sync] Ignoring unknown table "${table}" in the push answer's ${field}`);
  return false;
}

async function applyVersions(versions: SyncPushResult["versions"], tx: Tx): Promise<void> {
  if (!versions || typeof versions !== "object") return;
  for (const [table, byRecord] of Object.entries(versions)) {
    if (!serverTable(table, "versions") || !byRecord || typeof byRecord !== "object") continue;
    const pairs = Object.entries(byRecord)
      .map(([id, version]) => [id, Number(version)] as const)
      .filter(([, version]) => Number.isFinite(version));
    for (const part of chunks(pairs)) {
      try {
        await tx.execute(
          `UPDATE ${quoteIdentifier(table)} SET _version = CASE id ${part.map(() => "WHEN ? THEN ?").join(" ")} END WHERE id IN (${placeholders(part.length)})`,
          [...part.flatMap(([id, version]) => [id, version]), ...part.map(([id]) => id)],
        );
      } catch (error) {
        for (const [id] of part) console.warn(`[Sync] Failed to apply server-assigned _version to ${table}/${id}:`, error);
      }
    }
  }
}

async function applyPurges(purged: SyncPushResult["purged_ids"], tx: Tx): Promise<void> {
  if (!purged || typeof purged !== "object") return;
  for (const [table, ids] of Object.entries(purged)) {
    if (!serverTable(table, "purged_ids") || !Array.isArray(ids)) continue;
    if (!isStoreScopedTable(table)) continue;
    const texts = ids.filter((id): id is string => typeof id === "string");
    for (const part of chunks(texts)) {
      await tx.execute(`DELETE FROM ${quoteIdentifier(table)} WHERE _deleted = 1 AND id IN (${placeholders(part.length)})`, part);
    }
  }
}

/** One push's state: its run, its figures, its outcome and the records whose later rows wait. */
class PushSession {
  readonly outcome: PushOutcome = { pushed: 0, failedBatches: 0 };
  private readonly blocked = new Set<string>();

  constructor(
    private readonly run: SyncRun,
    private readonly figures: Figures,
    private readonly manual: boolean,
    private readonly setup: boolean,
  ) {}

  private send(changes: SyncPushItem[], results: SyncCommandResult[]): Promise<SyncPushResult> {
    const body = { changes, ...this.figures, sync_command_results: results };
    return apiClient.pushChanges<SyncPushResult>(body, this.manual, this.setup, this.run.id, this.run.storeId);
  }

  private async backOff(items: readonly PlannedItem[], message: string, forceReport = false): Promise<void> {
    for (const item of items) this.blocked.add(recordKey(item.row));
    await transaction(async (tx) => {
      for (const item of items) for (const id of item.queueIds) await recordSyncFailure(id, message, forceReport, tx);
    });
  }

  async sendBatch(batch: readonly PlannedItem[]): Promise<void> {
    const sent: { planned: PlannedItem; item: SyncPushItem }[] = [];
    const refused: { planned: PlannedItem; reason: string }[] = [];
    for (const planned of batch) {
      if (this.blocked.has(recordKey(planned.row))) continue;
      const prepared = await prepareItem(planned);
      if (prepared.ok) {
        sent.push({ planned, item: prepared.item });
      } else {
        refused.push({ planned, reason: prepared.reason });
        this.blocked.add(recordKey(planned.row));
      }
    }
    if (refused.length > 0) {
      await transaction(async (tx) => {
        for (const { planned, reason } of refused) for (const id of planned.queueIds) await recordSyncFailure(id, reason, true, tx);
      });
    }
    if (sent.length === 0) return;

    const results = await readPendingCommandResults();
    let answer: SyncPushResult;
    try {
      answer = await this.send(
        sent.map(({ item }) => item),
        results,
      );
    } catch (error) {
      if (isExpectedSyncNoise(error)) {
        console.warn("[Sync] Push stopped by an expected condition:", error);
        throw error;
      }
      console.error("Push sync failed for batch:", error);
      this.outcome.failedBatches++;
      await this.backOff(
        sent.map(({ planned }) => planned),
        error instanceof Error ? error.message : String(error),
      );
      return;
    }
    if (!answer?.success) {
      this.outcome.failedBatches++;
      await this.backOff(
        sent.map(({ planned }) => planned),
        typeof answer?.message === "string" && answer.message ? answer.message : "Sync batch rejected by server",
      );
      return;
    }
    const notices = await transaction((tx) => this.settle(sent.map(({ planned }) => planned), answer, results, tx));
    try {
      await runSyncCommands(answer.sync_commands);
    } catch (error) {
      console.warn("[Sync] Failed to apply operator commands", error);
    }
    announceConflicts(notices.fresh, notices.retried);
  }

  /** The success transaction of one batch. */
  private async settle(items: readonly PlannedItem[], answer: SyncPushResult, results: SyncCommandResult[], tx: Tx) {
    const failures = Array.isArray(answer.failed) ? answer.failed : [];
    const failedIds = new Set(failures.map((failure) => Number(failure.id)));
    const accepted = items.filter((item) => !failedIds.has(item.row.id));
    const queueIds = accepted.flatMap((item) => item.queueIds);
    const seen = new Set<string>();
    const records: SyncedRecord[] = [];
    for (const { row } of accepted) {
      if (seen.has(recordKey(row))) continue;
      seen.add(recordKey(row));
      records.push({ table_name: row.table_name, record_id: row.record_id });
    }
    await markSynced(queueIds, records, tx);
    await resolveConflictsForRecords(records, tx);
    this.outcome.pushed += queueIds.length;
    const notices = await this.handleFailures(failures, items, tx);
    await applyIdMap(answer.id_map, tx);
    await applyVersions(answer.versions, tx);
    await applyPurges(answer.purged_ids, tx);
    await deleteDeliveredResults(results, tx);
    return notices;
  }

  private async handleFailures(failures: NonNullable<SyncPushResult["failed"]>, items: readonly PlannedItem[], tx: Tx) {
    const byId = new Map(items.map((item) => [item.row.id, item]));
    const fresh: FreshConflict[] = [];
    const retried: FreshConflict[] = [];
    const rewound = new Set<string>();
    for (const failure of failures) {
      const item = byId.get(Number(failure.id));
      if (!item) {
        console.warn("[Sync] Ignoring a refusal of an item not in this batch:", failure.id);
        continue;
      }
      const table = typeof failure.table_name === "string" && failure.table_name ? failure.table_name : item.row.table_name;
      if (!serverTable(table, "failed")) continue;
      const recordId = item.row.record_id;
      this.blocked.add(recordKey(item.row));
      const reasonText = typeof failure.reason === "string" && failure.reason ? failure.reason : "other";
      const reason = canonicaliseReason(reasonText);
      if (!TERMINAL_REASONS.has(reason) || (await this.hasOlderQueuedRow(item, tx))) {
        // Settling a refused row while an older row of its record still waits would lose that
        // order, so it backs off instead.
        for (const id of item.queueIds) await recordSyncFailure(id, reasonText, false, tx);
        continue;
      }
      const rows = await tx.query<QueueRow>(`SELECT * FROM _sync_queue WHERE id IN (${placeholders(item.queueIds.length)})`, item.queueIds);
      const wasRetried = rows.some((row) => Number(row.retry_count ?? 0) > 0);
      await tx.execute(`DELETE FROM _sync_queue WHERE id IN (${placeholders(item.queueIds.length)})`, item.queueIds);
      if (QUIET_CONFLICT_TABLES.has(table) || reason === "permission_denied") await markConflictSettled(table, recordId, tx);
      await recordTerminalConflict({ table_name: table, record_id: recordId, reason, fields: conflictFieldList(parsePayload(item.row.payload)) }, tx);
      if (REWINDING_REASONS.has(reason) && !NEVER_PULLED.has(table) && !rewound.has(table)) {
        rewound.add(table);
        await rewindPullWindow(this.run.storeId, table, reason, tx);
      }
      (wasRetried ? retried : fresh).push({ table_name: table, record_id: recordId, reason, operation: item.row.operation });
    }
    return { fresh, retried };
  }

  private async hasOlderQueuedRow(item: PlannedItem, tx: Tx): Promise<boolean> {
    const { row } = item;
    const rows = await tx.query(
      `SELECT 1 FROM _sync_queue WHERE table_name = ? AND record_id = ? AND id NOT IN (${placeholders(item.queueIds.length)})
         AND (created_at < ? OR (created_at = ? AND id < ?)) LIMIT 1`,
      [row.table_name, row.record_id, ...item.queueIds, row.created_at, row.created_at, row.id],
    );
    return rows.length > 0;
  }

  /** With nothing to push: pending command outcomes (and the figures) still go when there is anything queued or pending. */
  async deliverCommandOutcomes(): Promise<void> {
    try {
      const results = await readPendingCommandResults();
      const [depth] = await query<{ n: number }>("SELECT COUNT(*) AS n FROM _sync_queue");
      if (results.length === 0 && Number(depth?.n ?? 0) === 0) return;
      const answer = await this.send([], results);
      await deleteDeliveredResults(results);
      await runSyncCommands(answer?.sync_commands);
    } catch (error) {
      console.warn("[Sync] Could not deliver command outcomes", error);
    }
  }
}

/** Sends the due queue rows (every row when `manual`); `setup` marks the first sync of a new device. */
export async function pushChanges(manual = false, setup = false, run?: SyncRun): Promise<PushOutcome> {
  const syncRun = resolveSyncRun(run);
  await attributeStorelessProductsFromEvidence();
  const figures: Figures = {
    stock_fingerprint: await buildStockFingerprint(syncRun.storeId),
    table_fingerprint: await buildTableFingerprint(syncRun.storeId),
    queue_state: await buildQueueStateReport(syncRun.storeId),
  };
  const session = new PushSession(syncRun, figures, manual, setup);
  const due = categoriesFirst(await getPendingSyncItems(manual));
  const rows = manual ? due : withoutRowsBehindWaiting(due, await getPendingSyncItems(true));
  if (rows.length === 0) {
    await session.deliverCommandOutcomes();
    return session.outcome;
  }
  const batches = cutBatches(mergeUpdates(rows));
  for (const [index, batch] of batches.entries()) {
    if (index > 0) await pushPacing.sleep(pushPacing.pauseMs);
    await session.sendBatch(batch);
  }
  return session.outcome;
}
