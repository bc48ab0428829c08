/**
 * The device report: the diagnostics as plain text for support, at most 60000 characters. No
 * statement text, bearer token, PIN hash or password leaves the device in it: crash messages that
 * look like SQL are replaced, and the stored token and anything shaped like a password hash are
 * blanked out of the finished text.
 */
import { APP_NAME } from "@/foundation/build/constants";
import { getToken } from "../token-store";
import type { DeviceDiagnostics } from "./collect";

export const REPORT_MAX_CHARS = 60_000;
export const DATABASE_ERROR_TEXT = "(database error, see the screen)";
const REDACTED = "[redacted]";
const STUCK_LINES = 20;
const DIVERGED_LINES = 10;
const CRASH_LINES = 10;
const DOT = " \u00b7 ";

/** The header of the report and of the panel's "This device" card: label -> text, in order. */
export type ReportHeader = Readonly<Record<string, string>>;

/** An age in whole minutes: "<m>m" under an hour, else "<h>h <m>m". */
export function formatAge(ms: number): string {
  const minutes = Math.max(0, Math.floor(ms / 60_000));
  return minutes < 60 ? `${minutes}m` : `${Math.floor(minutes / 60)}h ${minutes % 60}m`;
}

const signed = (units: number) => `${units >= 0 ? "+" : ""}${units}`;

const SQL_LIKE = /SQLSTATE|INSERT |UPDATE |SELECT |constraint/i;

/** A crash message safe to send: anything that looks like a statement or a database error is replaced. */
export function reportableCrashMessage(message: string): string {
  return SQL_LIKE.test(message) ? DATABASE_ERROR_TEXT : message;
}

const PASSWORD_HASH = /\$2[abxy]?\$\d{2}\$[./A-Za-z0-9]{53}|scrypt\$[0-9a-f]+\$[0-9a-f]+/g;
const BEARER = /Bearer\s+[^\s"',]+/gi;

function withoutSecrets(text: string): string {
  let clean = text.replace(PASSWORD_HASH, REDACTED).replace(BEARER, `Bearer ${REDACTED}`);
  const token = getToken();
  if (token && token.length >= 8) clean = clean.split(token).join(REDACTED);
  return clean;
}

/**
 * Cuts the text so that it and the marker are `max` characters long. The marker names how many
 * characters went, so its own length depends on that number: the count whose digits fit is used
 * (at a digit boundary where none fits exactly, the text comes out one character shorter).
 */
export function truncateReport(text: string, max = REPORT_MAX_CHARS): string {
  if (text.length <= max) return text;
  const marker = (omitted: number) => `\n[truncated: ${omitted} characters omitted]`;
  const fixed = marker(0).length - 1;
  let omitted = text.length - max + marker(text.length).length;
  for (let digits = 1; digits <= 16; digits++) {
    const candidate = text.length - max + fixed + digits;
    if (String(candidate).length === digits) {
      omitted = candidate;
      break;
    }
  }
  return text.slice(0, text.length - omitted) + marker(omitted);
}

function queueSection(d: DeviceDiagnostics, now: number): string[] {
  const crashes = d.crashTelemetryQueued > 0 ? `, of which ${d.crashTelemetryQueued} are crash reports` : "";
  const lines = ["", `Sync queue: ${d.queueTotal} item(s)${crashes}, ${d.conflicts} unresolved conflict(s)`];
  for (const table of d.queue) lines.push(`  ${table.table_name}: ${table.pending} pending, ${table.retrying} retrying`);
  const oldest = Math.min(...d.queue.map((table) => (table.oldest ? Date.parse(table.oldest) : Number.NaN)).filter(Number.isFinite));
  if (Number.isFinite(oldest)) lines.push(`  Oldest unsynced edit: ${formatAge(now - oldest)} old`);
  const ages = d.deliveredAges;
  if (ages) {
    lines.push(`  Delivered since last report: <1m ${ages.under_1m}, <5m ${ages.under_5m}, <1h ${ages.under_1h}, <1d ${ages.under_1d}, 1d+ ${ages.over_1d}`);
  }
  return lines;
}

function stuckSection(d: DeviceDiagnostics): string[] {
  if (d.stuckRows.length === 0) return [];
  const lines = ["", `Stuck rows (5+ attempts): ${d.stuckRows.length}`];
  const carrying = d.stuckRows.filter((row) => row.payload_store_id !== null).length;
  if (carrying > 0) lines.push(`  ${carrying} carry a store_id in their payload — check it matches this store`);
  for (const row of d.stuckRows.slice(0, STUCK_LINES)) {
    const store = row.payload_store_id !== null ? `${DOT}payload store ${row.payload_store_id}` : "";
    lines.push(`  ${row.table_name}/${row.operation} ${row.record_id}${DOT}${row.retry_count} attempts${DOT}${row.reason}${store}`);
  }
  return lines;
}

function orphanSection(d: DeviceDiagnostics): string[] {
  if (d.orphans.length === 0) return [];
  return ["", "Unsynced with no queue entry (re-queued every boot)", ...d.orphans.map((orphan) => `  ${orphan.table_name}: ${orphan.count}`)];
}

function outcomeSection(d: DeviceDiagnostics): string[] {
  const outcome = d.lastSyncOutcome;
  if (!outcome) return [];
  const what = outcome.success ? `ok (pushed ${outcome.pushed}, pulled ${outcome.pulled})` : `FAILED: ${outcome.reason ?? "unknown"}`;
  return ["", `Last sync ATTEMPT: ${outcome.at} — ${what}`];
}

function conflictSections(d: DeviceDiagnostics): string[] {
  const lines: string[] = [];
  if (d.conflictGroups.length > 0) {
    lines.push("", "Changes the server refused outright");
    for (const group of d.conflictGroups) lines.push(`  ${group.table_name}${DOT}${group.reason}${DOT}${group.count}${DOT}latest ${group.latest ?? "unknown"}`);
  }
  if (d.batchConflicts.length > 0) {
    lines.push("", "Batch edits the server refused (resolved ones included on purpose — A-268)");
    for (const conflict of d.batchConflicts) {
      const state = conflict.resolved_at ? `${DOT}marked resolved ${conflict.resolved_at}` : `${DOT}still unresolved`;
      lines.push(`  ${conflict.record_id}${DOT}${conflict.reason}${DOT}fields ${conflict.fields ?? "unknown"}${DOT}${conflict.detected_at}${state}`);
    }
  }
  return lines;
}

function batchCostSection(d: DeviceDiagnostics): string[] {
  if (d.batchCosts.length === 0) return [];
  const shielded = d.batchCosts.filter((batch) => batch.shielded).length;
  const lines = [
    "",
    `Batch costs on this device (${shielded} the pull cannot reach, of ${d.batchCosts.length} listed)`,
    "  Compare against: SELECT id, cost_price, _version, updated_at FROM stock_batches WHERE id IN (...)",
  ];
  for (const batch of d.batchCosts) {
    lines.push(
      `  ${batch.shielded ? "SHIELDED " : ""}${batch.id}${DOT}cost ${batch.cost_price ?? "null"}${DOT}qty ${batch.quantity}${DOT}v${batch._version ?? "?"}${DOT}${batch.updated_at ?? "unknown"}`,
    );
  }
  return lines;
}

function syncStateSection(d: DeviceDiagnostics): string[] {
  const lines = ["", "Sync state"];
  for (const window of d.syncState) {
    const cursor = window.server_cursor ? " (mid-window)" : "";
    const rewound = window.rewind_count > 0 ? `${DOT}${window.rewind_count} rewind(s), baseline ${window.rewound_from ?? "unknown"}` : "";
    lines.push(`  ${window.table_name}: last synced ${window.last_synced_at ?? "never"}${cursor}${rewound}`);
  }
  return lines;
}

function integritySection(d: DeviceDiagnostics): string[] {
  const i = d.integrity;
  const lines = [
    "",
    `Stock integrity: ${i.checked} checked, ${i.diverged} diverged, ${i.pending} awaiting a delta, ${i.unreconstructable} unreconstructable, net ${signed(i.netUnitDelta)} units`,
  ];
  const largest = [...i.divergedBatches].sort((a, b) => Math.abs(b.delta) - Math.abs(a.delta)).slice(0, DIVERGED_LINES);
  for (const batch of largest) lines.push(`  batch ${batch.batchId}: stored ${batch.batchQuantity} vs log ${batch.movementQuantity} (${signed(batch.delta)})`);
  const deltas = d.deltas;
  let unapplied = `Unapplied stock deltas: ${deltas.total}`;
  if (deltas.chronic !== 0) unapplied += `, ${deltas.chronic} chronic (10+ attempts)`;
  if (deltas.productMissing !== 0) unapplied += `, ${deltas.productMissing} whose product is gone locally (a resync will NOT clear these)`;
  lines.push("", unapplied);
  return lines;
}

function crashSection(d: DeviceDiagnostics): string[] {
  if (d.crashes.length === 0) return [];
  const lines = ["", "Recent crashes on this device"];
  for (const crash of d.crashes.slice(0, CRASH_LINES)) {
    const unsent = crash.synced ? "" : `${DOT}NOT yet synced`;
    lines.push(`  ${crash.area}${DOT}${reportableCrashMessage(crash.message)}${DOT}x${crash.occurrence_count}${DOT}last ${crash.last_occurred_at ?? "unknown"}${unsent}`);
  }
  return lines;
}

export function buildReport(diagnostics: DeviceDiagnostics, header: ReportHeader, now: number = Date.now()): string {
  const d = diagnostics;
  const lines = [`${APP_NAME} device report`, "", ...Object.entries(header).map(([label, value]) => `${label}: ${value}`)];
  if (d.missingTables.length > 0) lines.push(`MISSING TABLES: ${d.missingTables.join(", ")}`);
  lines.push(
    ...queueSection(d, now),
    ...stuckSection(d),
    ...orphanSection(d),
    ...outcomeSection(d),
    ...conflictSections(d),
    ...batchCostSection(d),
    ...syncStateSection(d),
    ...integritySection(d),
    ...crashSection(d),
    "",
    `Products: ${d.resolution.products}`,
    `  category that cannot be resolved on this device: ${d.resolution.unresolvableCategory}`,
    `  without any active batch: ${d.resolution.productsWithoutBatches}`,
  );
  return truncateReport(withoutSecrets(lines.join("\n")));
}
