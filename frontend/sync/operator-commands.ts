/**
 * Operator commands from a push answer: a closed set of actions, each answered with a result that
 * waits in `_pending_command_results` until a push delivers it. A command names its table as
 * text from outside, so the table is checked against the local tables and values are bound.
 */
import { execute, query } from "../data/db";
import { isSchemaTable, logAction, quoteIdentifier } from "../data/writes";
import { APP_VERSION, BUILD_SHA } from "../foundation/build/constants";
import { trackBreadcrumb } from "../foundation/crash-log/error-tracking";
import { getStoredActiveStoreId } from "../foundation/storage/named-keys";
import { getDeviceId, getDeviceLabel } from "./device-identity";
import { registerSyncCommandRunner, type SyncCommand, type SyncCommandResult } from "./push/command-results";

export const ABANDONABLE_TABLES: ReadonlySet<string> = new Set(["feedback", "audit_logs"]);
const MAX_RESULT_LENGTH = 200;

/** What the device report sender answers: the report's label and its key figures. */
export interface SentDeviceReport {
  label: string;
  figures: Record<string, unknown>;
}

/** Builds the device report with the given header lines and sends it to support; throws when it could not. */
export type DeviceReportSender = (headerLines: string[]) => Promise<SentDeviceReport>;

let deviceReportSender: DeviceReportSender | null = null;

/** Installs the device report's builder and sender (one slot; null removes it). */
export function registerDeviceReportSender(sender: DeviceReportSender | null): void {
  deviceReportSender = sender;
}

type Outcome = Omit<SyncCommandResult, "id">;

const refused = (result: string): Outcome => ({ status: "refused", result });
const applied = (result: string): Outcome => ({ status: "applied", result });

function knownTable(command: SyncCommand): string | null {
  const table = command.table_name;
  return typeof table === "string" && isSchemaTable(table) && !table.startsWith("_") ? table : null;
}

async function retry(command: SyncCommand): Promise<Outcome> {
  const table = knownTable(command);
  if (table === null) return refused(`unknown table: ${String(command.table_name ?? "")}`);
  const rows = await query<{ n: number }>("SELECT COUNT(*) AS n FROM _sync_queue WHERE table_name = ? AND record_id = ?", [table, String(command.record_id ?? "")]);
  const count = Number(rows[0]?.n ?? 0);
  if (count === 0) return refused("no matching queue row");
  await execute("UPDATE _sync_queue SET retry_count = 0, next_retry_at = NULL, last_error = NULL WHERE table_name = ? AND record_id = ?", [table, String(command.record_id)]);
  return applied(`requeued ${count} row(s)`);
}

async function abandon(command: SyncCommand): Promise<Outcome> {
  const table = knownTable(command);
  if (table === null) return refused(`unknown table: ${String(command.table_name ?? "")}`);
  if (!ABANDONABLE_TABLES.has(table)) return refused(`${table} holds business data and cannot be abandoned`);
  const recordId = typeof command.record_id === "string" && command.record_id !== "" ? command.record_id : null;
  if (recordId === null) return refused("no matching queue row");
  const rows = await query<{ n: number }>("SELECT COUNT(*) AS n FROM _sync_queue WHERE table_name = ? AND record_id = ?", [table, recordId]);
  const count = Number(rows[0]?.n ?? 0);
  if (count === 0) return refused("no matching queue row");
  await execute("DELETE FROM _sync_queue WHERE table_name = ? AND record_id = ?", [table, recordId]);
  await execute(`UPDATE ${quoteIdentifier(table)} SET _synced = 1 WHERE id = ?`, [recordId]);
  return applied(`discarded ${count} queued row(s)`);
}

async function sendDeviceReport(command: SyncCommand): Promise<Outcome> {
  const headerLines = [
    `Device: ${getDeviceLabel()} (${getDeviceId()})`,
    `Build: ${APP_VERSION} \u00b7 ${BUILD_SHA}`,
    `Store: ${getStoredActiveStoreId() ?? "unknown"}`,
    `Requested: remotely, command ${command.id}`,
  ];
  let sent: SentDeviceReport;
  try {
    if (!deviceReportSender) throw new Error("could not deliver the report");
    sent = await deviceReportSender(headerLines);
  } catch (error) {
    return refused(error instanceof Error && error.message ? error.message : "could not deliver the report");
  }
  trackBreadcrumb("sync", `Device report requested: ${sent.label}`, sent.figures);
  await logAction(
    "DEVICE_REPORT_SENT_ON_REQUEST",
    "sync_commands",
    command.id,
    { delivered_to: "support", requested_remotely: true },
    undefined,
    undefined,
    typeof command.issued_by === "string" ? command.issued_by : null,
  );
  return applied("report sent via support");
}

async function runOne(command: SyncCommand): Promise<Outcome> {
  switch (command.action) {
    case "retry":
      return retry(command);
    case "abandon":
      return abandon(command);
    case "send_payload":
      return refused("send_payload is not implemented yet");
    case "send_device_report":
      return sendDeviceReport(command);
    default:
      return refused(`unknown action: ${String(command.action)}`);
  }
}

async function storeResult(result: SyncCommandResult): Promise<void> {
  try {
    await execute(
      `INSERT INTO _pending_command_results (command_id, status, result, recorded_at) VALUES (?, ?, ?, ?)
       ON CONFLICT(command_id) DO UPDATE SET status = excluded.status, result = excluded.result, recorded_at = excluded.recorded_at`,
      [result.id, result.status, result.result, new Date().toISOString()],
    );
  } catch (error) {
    console.warn("[Sync] Could not keep an operator command's result:", error);
  }
}

/** Runs the commands one by one and keeps each result for the next push. */
export async function runOperatorCommands(commands: readonly SyncCommand[]): Promise<SyncCommandResult[]> {
  const results: SyncCommandResult[] = [];
  for (const command of commands) {
    if (!command || typeof command !== "object") continue;
    const id = String(command.id ?? "");
    let outcome: Outcome;
    try {
      outcome = await runOne(command);
    } catch (error) {
      const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
      outcome = { status: "failed", result: message ? message.slice(0, MAX_RESULT_LENGTH) : "unknown error" };
    }
    const result = { id, ...outcome };
    await storeResult(result);
    results.push(result);
  }
  return results;
}

/** Makes this module the push's runner of operator commands. */
export function installOperatorCommandRunner(): void {
  registerSyncCommandRunner(async (commands) => void (await runOperatorCommands(commands)));
}
