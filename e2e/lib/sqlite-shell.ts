// The sqlite3 tool run on a database file, as someone checking the program's files by hand would.
import { spawnSync } from "node:child_process";

/** The tool's output for `sql` on `file`, trimmed; throws with its error text when it fails. */
export function sqlite3(file: string, sql: string): string {
  const result = spawnSync("sqlite3", [file, sql], { encoding: "utf8" });
  if (result.status !== 0) throw new Error(`sqlite3 ${file}: ${result.stderr || `exit status ${result.status}`}`);
  return result.stdout.trim();
}
