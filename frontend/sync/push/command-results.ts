/**
 * Operator commands ride on push answers, and their outcomes ride back on the next push. The
 * sync run installs the runner of the commands; the push only carries them.
 */
import { query, sqlFor, type Tx } from "../../data/db";

export const MAX_RESULTS_PER_PUSH = 100;

export interface SyncCommand {
  id: string;
  action: string;
  table_name?: string;
  record_id?: string;
  issued_by?: string;
}

export interface SyncCommandResult {
  id: string;
  status: string;
  result: string | null;
}

export type SyncCommandRunner = (commands: SyncCommand[]) => Promise<void>;

let runner: SyncCommandRunner | null = null;

/** Installs the runner of operator commands (one slot; null removes it). */
export function registerSyncCommandRunner(next: SyncCommandRunner | null): void {
  runner = next;
}

export async function runSyncCommands(commands: unknown): Promise<void> {
  if (!Array.isArray(commands) || commands.length === 0) return;
  if (!runner) {
    console.warn(`[Sync] ${commands.length} operator command(s) received with no runner installed`);
    return;
  }
  await runner(commands as SyncCommand[]);
}

export async function readPendingCommandResults(): Promise<SyncCommandResult[]> {
  const rows = await query<{ command_id: string; status: string; result: string | null }>(
    "SELECT command_id, status, result FROM _pending_command_results ORDER BY recorded_at, command_id LIMIT ?",
    [MAX_RESULTS_PER_PUSH],
  );
  return rows.map((row) => ({ id: row.command_id, status: row.status, result: row.result }));
}

export async function deleteDeliveredResults(results: readonly SyncCommandResult[], tx?: Tx): Promise<void> {
  if (results.length === 0) return;
  await sqlFor(tx).execute(`DELETE FROM _pending_command_results WHERE command_id IN (${results.map(() => "?").join(", ")})`, results.map((r) => r.id));
}
