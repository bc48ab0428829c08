/**
 * One open transaction and the statements it sends.
 *
 * Membership is explicit: a statement belongs to a transaction only when it is sent through that
 * transaction's handle (`Tx`), which the transaction hands to its own work. Code anywhere else uses
 * the page's `query` and `execute`, which wait on the write chain for their own turn, so they can
 * neither land in nor see another caller's open transaction.
 *
 * Pipelining. Inside a transaction a write whose answer nobody reads (an audit row, a queue row, a
 * movement, a batch update) is sent with `send` and not waited for; the statements still run in
 * the order sent, because the engine runs every statement of the database on one connection in
 * arrival order. The transaction waits for everything it sent before it hands out rows of a read
 * (a read sent behind pipelined writes sees them, and its rows are only given once all of them
 * succeeded), before every statement that is not guarded (below), before COMMIT and before it
 * resolves. The first failure of a pipelined statement fails the transaction: every later
 * statement is refused with that error, COMMIT is never sent, the work is rolled back and the
 * transaction rejects with that statement's error.
 *
 * Statements behind a failure. SQLite ends a transaction by itself on some failures (an OR ROLLBACK
 * conflict, a full disk, an I/O error, an interrupt); statements already sent behind such a failure
 * would then run one by one outside any transaction and stay written. Two rules prevent that:
 * - right after BEGIN the transaction inserts a marker row into a temporary table; the row exists
 *   only while this transaction is open (it is rolled back with it, and deleted just before
 *   COMMIT). Every pipelined write is a `GuardedWrite`, whose statement only takes effect while the
 *   marker exists (INSERT ... SELECT ... WHERE EXISTS, or UPDATE/DELETE ... AND EXISTS), so behind
 *   a failure that ended the transaction it changes nothing;
 * - a statement that is not guarded (`execute`, a read that is not a plain SELECT, COMMIT) is only
 *   sent when nothing sent earlier is still unanswered, so no failure can be ahead of it unseen;
 *   and when it fails itself, the marker tells whether the transaction is still open, and if not the
 *   transaction fails as above.
 */
import type { Row, SqlParam } from "./core";

/** A database connection as the transaction sees it: statements run in the order they are called. */
export interface Connection {
  write(sql: string, params: readonly SqlParam[]): Promise<void>;
  read<T extends Row = Row>(sql: string, params: readonly SqlParam[]): Promise<T[]>;
}

/** Reads and writes; the page's own (outside any transaction) or a transaction's. */
export interface SqlRunner {
  query<T extends Row = Row>(sql: string, params?: readonly SqlParam[]): Promise<T[]>;
  execute(sql: string, params?: readonly SqlParam[]): Promise<void>;
}

/** The handle a transaction gives its work: every statement sent through it is part of it. */
export interface Tx extends SqlRunner {
  /** Sends a write without waiting for its answer; a failure fails the transaction (see above). */
  send(write: GuardedWrite): void;
  /** Notes a table written here; the tables are announced once, when the transaction ends. */
  touch(table: string): void;
}

export const TRANSACTION_ENDED_MESSAGE = "This transaction has already ended; its statements can no longer be sent.";

const MARKER_TABLE = "temp.kelvora_open_transaction";
const OPEN_GUARD = `EXISTS (SELECT 1 FROM ${MARKER_TABLE})`;

export type ConflictClause = "ABORT" | "FAIL" | "IGNORE" | "REPLACE" | "ROLLBACK";

/**
 * A write that takes effect only inside its still-open transaction. Built only here; table and
 * column names must be quoted schema names (`checkedNames`), values always travel as parameters.
 */
export class GuardedWrite {
  private constructor(
    readonly sql: string,
    readonly params: readonly SqlParam[],
  ) {}

  static insert(
    table: string,
    columns: readonly string[],
    values: readonly SqlParam[],
    conflict?: ConflictClause,
  ): GuardedWrite {
    const or = conflict ? ` OR ${conflict}` : "";
    return new GuardedWrite(
      `INSERT${or} INTO ${table} (${columns.join(", ")}) SELECT ${values.map(() => "?").join(", ")} WHERE ${OPEN_GUARD}`,
      values,
    );
  }

  /** UPDATE `table` SET each column = ? WHERE `where` (with its own placeholders). */
  static update(
    table: string,
    columns: readonly string[],
    values: readonly SqlParam[],
    where: string,
    whereParams: readonly SqlParam[],
  ): GuardedWrite {
    const assignments = columns.map((column) => `${column} = ?`).join(", ");
    return new GuardedWrite(`UPDATE ${table} SET ${assignments} WHERE (${where}) AND ${OPEN_GUARD}`, [
      ...values,
      ...whereParams,
    ]);
  }

  static delete(table: string, where: string, whereParams: readonly SqlParam[]): GuardedWrite {
    return new GuardedWrite(`DELETE FROM ${table} WHERE (${where}) AND ${OPEN_GUARD}`, whereParams);
  }
}

const PLAIN_SELECT = /^\s*select\b/i;

export class OpenTransaction implements Tx {
  /** Tables written, announced by the core when the transaction ends. */
  readonly tables = new Set<string>();
  private readonly outstanding = new Set<Promise<void>>();
  private failure: { error: unknown } | null = null;
  private closing = false;

  /** Call right after a successful BEGIN. */
  constructor(private readonly connection: Connection) {
    this.track(connection.write(`CREATE TEMP TABLE IF NOT EXISTS ${MARKER_TABLE} (open INTEGER)`, []), true);
    this.track(connection.write(`INSERT INTO ${MARKER_TABLE} (open) VALUES (1)`, []), true);
  }

  touch(table: string): void {
    this.tables.add(table);
  }

  send(write: GuardedWrite): void {
    this.checkUsable();
    this.track(this.connection.write(write.sql, write.params), true);
  }

  async execute(sql: string, params: readonly SqlParam[] = []): Promise<void> {
    await this.unguarded(() => this.connection.write(sql, params));
  }

  async query<T extends Row = Row>(sql: string, params: readonly SqlParam[] = []): Promise<T[]> {
    if (!PLAIN_SELECT.test(sql)) return this.unguarded(() => this.connection.read<T>(sql, params));
    // A plain read changes nothing even if it ran after the transaction ended, so it goes out at
    // once; its rows are handed out only after everything sent before it succeeded.
    this.checkUsable();
    const before = [...this.outstanding];
    const rows = this.watch(this.connection.read<T>(sql, params));
    this.track(rows.then(() => undefined), false);
    const result = await rows;
    await Promise.all(before);
    this.checkUsable();
    return result;
  }

  /** Sends the marker's removal and COMMIT once everything sent has succeeded; throws the first failure. */
  async commit(): Promise<void> {
    this.checkUsable();
    this.closing = true;
    this.track(this.connection.write(`DELETE FROM ${MARKER_TABLE}`, []), true);
    // Checked right before the send, with no await in between (see `unguarded`).
    while (this.outstanding.size > 0) await Promise.all([...this.outstanding]);
    if (this.failure) throw this.failure.error;
    await this.connection.write("COMMIT", []);
  }

  /** Rolls back after every statement sent has answered; quiet when SQLite already ended the transaction. */
  async rollback(): Promise<void> {
    this.closing = true;
    while (this.outstanding.size > 0) await Promise.all([...this.outstanding]);
    try {
      await this.connection.write("ROLLBACK", []);
    } catch (error) {
      if (await this.stillOpen()) throw error;
    }
  }

  /** The first failure of a statement whose answer nobody was waiting for, if any. */
  pipelineFailure(): { error: unknown } | null {
    return this.failure;
  }

  private checkUsable(): void {
    if (this.closing) throw new Error(TRANSACTION_ENDED_MESSAGE);
    if (this.failure) throw this.failure.error;
  }

  /** Keeps `work` counted until it answers; a failure of a pipelined statement fails the transaction. */
  private track(work: Promise<unknown>, failsTransaction: boolean): void {
    const settled: Promise<void> = work.then(
      () => undefined,
      (error: unknown) => {
        if (failsTransaction) this.failure ??= { error };
      },
    );
    this.outstanding.add(settled);
    void settled.then(() => this.outstanding.delete(settled));
  }

  /** Sends an unguarded statement only once nothing sent earlier is unanswered (see the file comment). */
  private async unguarded<T>(statement: () => Promise<T>): Promise<T> {
    this.checkUsable();
    // The loop's last check and the send run without an await in between, so nothing sent by other
    // work of this transaction can slip in ahead of the statement.
    while (this.outstanding.size > 0) await Promise.all([...this.outstanding]);
    this.checkUsable();
    const answer = this.watch(statement());
    this.track(answer, false);
    return answer;
  }

  /** On a failure, checks whether SQLite ended the transaction; if so, the transaction has failed. */
  private watch<T>(answer: Promise<T>): Promise<T> {
    return answer.catch(async (error: unknown) => {
      if (!(await this.stillOpen())) this.failure ??= { error };
      throw error;
    });
  }

  private async stillOpen(): Promise<boolean> {
    try {
      const [row] = await this.connection.read<{ n: number }>(`SELECT count(*) AS n FROM ${MARKER_TABLE}`, []);
      return Number(row?.n) > 0;
    } catch {
      return false; // the marker table itself was rolled back
    }
  }
}
