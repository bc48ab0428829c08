/**
 * One transaction that pipelines 500 writes into a `probe` table, for the tests of pipelining on
 * both engines and in the desktop program: optionally the write at position 250 fails (a plain
 * constraint failure, or an INSERT OR ROLLBACK whose failure ends the transaction in SQLite), and
 * a read at that position checks that it sees every write before it.
 */
import { execute, GuardedWrite, query, transaction, type ConflictClause } from "../db";

export const PROBE_COUNT = 500;
export const PROBE_FAIL_AT = 250;

export type ProbeFailure = "none" | "constraint" | "or rollback";

export interface ProbeOutcome {
  /** The transaction's error text; null when it committed. */
  error: string | null;
  /** What the read at position 250 saw (null when the transaction failed before it answered). */
  midRead: { c: number; m: number } | null;
  /** The `n` of every row in `probe` afterwards, in insertion order. */
  written: number[];
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export async function runPipelinedProbes(failure: ProbeFailure): Promise<ProbeOutcome> {
  await execute("DROP TABLE IF EXISTS probe");
  await execute("CREATE TABLE probe (id INTEGER PRIMARY KEY, n INTEGER)");
  let midRead: ProbeOutcome["midRead"] = null;
  let error: string | null = null;
  try {
    await transaction(async (tx) => {
      for (let n = 1; n <= PROBE_COUNT; n++) {
        const failsHere = n === PROBE_FAIL_AT && failure !== "none";
        const conflict: ConflictClause | undefined = failsHere && failure === "or rollback" ? "ROLLBACK" : undefined;
        // A failing write repeats the id of the first one.
        tx.send(GuardedWrite.insert("probe", ["id", "n"], [failsHere ? 1 : n, n], conflict));
        if (n === PROBE_FAIL_AT) {
          [midRead] = await tx.query<{ c: number; m: number }>("SELECT count(*) AS c, max(n) AS m FROM probe");
        }
      }
    });
  } catch (failed) {
    error = errorText(failed);
  }
  const written = (await query<{ n: number }>("SELECT n FROM probe ORDER BY rowid")).map((row) => row.n);
  return { error, midRead, written };
}
