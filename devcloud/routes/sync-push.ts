// The push endpoint: the tills' queued changes land in per-account, per-store record copies.
// INSERT upserts, UPDATE checks `_version`, DELETE leaves a tombstone a late INSERT cannot undo.
// Categories and suppliers of the same name within a store are one record (answered in `id_map`).
// A re-sent item (same device, queue id and content) is accepted again without being applied
// twice, so a lost answer costs nothing. Test switches refuse chosen items and queue operator commands.
import { createHash } from "node:crypto";
import type { CloudDatabase } from "../database";
import { refuse, type Route, type RouteContext } from "../routing";
import { isReceiptOnlyChange, LINE_TABLE, mergeReceivedQuantity, noteSyncedQuantity } from "../line-receipts";
import { nameKey, writeSyncRecord, type Json } from "../sync-records";

export const SYNC_PUSH_SCHEMA = `
CREATE TABLE IF NOT EXISTS sync_records (
  account_id TEXT NOT NULL,
  store_id TEXT NOT NULL,
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  data TEXT NOT NULL,
  version INTEGER NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL,
  name_key TEXT,
  PRIMARY KEY (account_id, store_id, table_name, record_id)
);
CREATE TABLE IF NOT EXISTS sync_record_writers (
  account_id TEXT NOT NULL,
  store_id TEXT NOT NULL,
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  version INTEGER NOT NULL,
  device_id TEXT,
  PRIMARY KEY (account_id, store_id, table_name, record_id, version)
);
CREATE TABLE IF NOT EXISTS sync_accepted_items (
  account_id TEXT NOT NULL,
  device_id TEXT NOT NULL,
  queue_id TEXT NOT NULL,
  item_hash TEXT NOT NULL,
  mapped_to TEXT,
  PRIMARY KEY (account_id, device_id, queue_id, item_hash)
);
CREATE TABLE IF NOT EXISTS sync_push_refusals (
  id INTEGER PRIMARY KEY,
  table_name TEXT,
  record_id TEXT,
  operation TEXT,
  reason TEXT NOT NULL,
  remaining INTEGER
);
CREATE TABLE IF NOT EXISTS sync_device_commands (
  id INTEGER PRIMARY KEY,
  device_id TEXT NOT NULL,
  command TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sync_pushes (
  id INTEGER PRIMARY KEY,
  device_id TEXT,
  store_id TEXT,
  run_id TEXT,
  manual INTEGER NOT NULL,
  setup INTEGER NOT NULL,
  body TEXT NOT NULL,
  answer TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sync_stamp (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  last_ms INTEGER NOT NULL
);
`;

/** A stock batch UPDATE with only these keys is a quantity correction: no version check. */
const QUANTITY_ONLY_BATCH_KEYS = new Set(["id", "quantity", "updated_at", "_version", "_synced"]);

interface RecordRow {
  data: string;
  version: number;
  deleted: number;
}

interface PushItem {
  id: unknown;
  table_name: unknown;
  record_id: unknown;
  operation: unknown;
  payload: unknown;
}

interface Failure {
  id: unknown;
  table_name: string;
  record_id: string;
  reason: string;
}

interface Answer {
  success: true;
  failed: Failure[];
  id_map: Record<string, Record<string, string>>;
  versions: Record<string, Record<string, number>>;
  purged_ids: Record<string, string[]>;
  sync_commands: unknown[];
  message: string;
}

/** A refusal switch: items matching every given field are refused with `reason` (`count` times, else always). */
export interface PushRefusal {
  table_name?: string;
  record_id?: string;
  operation?: string;
  reason: string;
  count?: number;
}

export interface RecordedPush {
  deviceId: string | null;
  storeId: string | null;
  runId: string | null;
  manual: boolean;
  setup: boolean;
  body: Json;
  answer: Answer;
}

export interface StoredRecord {
  table_name: string;
  record_id: string;
  data: Json;
  version: number;
  deleted: boolean;
  updated_at: string;
}

function takeRefusal(db: CloudDatabase, table: string, recordId: string, operation: string): string | null {
  const rule = db
    .prepare(
      `SELECT id, reason, remaining FROM sync_push_refusals
       WHERE (table_name IS NULL OR table_name = ?) AND (record_id IS NULL OR record_id = ?) AND (operation IS NULL OR operation = ?)
         AND (remaining IS NULL OR remaining > 0)
       ORDER BY id LIMIT 1`,
    )
    .get(table, recordId, operation) as { id: number; reason: string; remaining: number | null } | undefined;
  if (!rule) return null;
  if (rule.remaining !== null) db.prepare("UPDATE sync_push_refusals SET remaining = remaining - 1 WHERE id = ?").run(rule.id);
  return rule.reason;
}

class PushApplier {
  readonly answer: Answer = { success: true, failed: [], id_map: {}, versions: {}, purged_ids: {}, sync_commands: [], message: "" };

  constructor(
    private readonly ctx: RouteContext,
    private readonly accountId: string,
    private readonly storeId: string,
    private readonly deviceId: string | null,
  ) {}

  private read(storeId: string, table: string, recordId: string): RecordRow | undefined {
    return this.ctx.db
      .prepare("SELECT data, version, deleted FROM sync_records WHERE account_id = ? AND store_id = ? AND table_name = ? AND record_id = ?")
      .get(this.accountId, storeId, table, recordId) as RecordRow | undefined;
  }

  private write(storeId: string, table: string, recordId: string, data: Json, version: number, deleted: boolean): void {
    writeSyncRecord(this.ctx.db, this.ctx.clock, { accountId: this.accountId, storeId, table, recordId, data, version, deleted, deviceId: this.deviceId });
    (this.answer.versions[table] ??= {})[recordId] = version;
  }

  private isAccountStore(storeId: string): boolean {
    return !!this.ctx.db.prepare("SELECT 1 FROM stores WHERE id = ? AND account_id = ? AND deleted_at IS NULL").get(storeId, this.accountId);
  }

  /** A store of the account that no till has written yet: the cloud's own record at version 1. */
  private accountStore(storeId: string): RecordRow | undefined {
    return this.isAccountStore(storeId) ? { data: "{}", version: 1, deleted: 0 } : undefined;
  }

  /**
   * The store a record is kept under: the one its row names (a till holding several stores writes
   * rows of each, a transfer's for instance), else for a change without its store the one of the
   * account that holds the record, else the store of the push. Null for a store outside the account.
   */
  private recordStore(table: string, recordId: string, payload: Json): string | null {
    const named = payload.store_id;
    if (typeof named === "string" && named !== "" && named !== this.storeId) return this.isAccountStore(named) ? named : null;
    if (named === undefined && table !== "stores" && !this.read(this.storeId, table, recordId)) {
      const held = this.ctx.db
        .prepare("SELECT store_id FROM sync_records WHERE account_id = ? AND table_name = ? AND record_id = ? ORDER BY rowid LIMIT 1")
        .pluck()
        .get(this.accountId, table, recordId) as string | undefined;
      if (held !== undefined) return held;
    }
    return this.storeId;
  }

  /** True when every version after `sent` up to `current` was written by this device. */
  private behindOnlyByOwnWrites(storeId: string, table: string, recordId: string, sent: number, current: number): boolean {
    if (this.deviceId === null) return false;
    const others = this.ctx.db
      .prepare(
        `SELECT COUNT(*) FROM sync_record_writers WHERE account_id = ? AND store_id = ? AND table_name = ? AND record_id = ?
         AND version > ? AND version <= ? AND (device_id IS NULL OR device_id <> ?)`,
      )
      .pluck()
      .get(this.accountId, storeId, table, recordId, sent, current, this.deviceId) as number;
    return others === 0;
  }

  private mergedByName(storeId: string, table: string, recordId: string, data: Json): string | null {
    const key = nameKey(table, storeId, data);
    if (key === null) return null;
    const existing = this.ctx.db
      .prepare(
        "SELECT record_id FROM sync_records WHERE account_id = ? AND store_id = ? AND table_name = ? AND name_key = ? AND deleted = 0 AND record_id <> ? ORDER BY rowid LIMIT 1",
      )
      .pluck()
      .get(this.accountId, storeId, table, key, recordId) as string | undefined;
    return existing ?? null;
  }

  /** Applies one item; answers the reason of a refusal, or the server id it merged into, or null. */
  private apply(table: string, recordId: string, operation: string, payload: Json): { reason: string } | { mappedTo: string | null } {
    const store = this.recordStore(table, recordId, payload);
    if (store === null) return { reason: "other" };
    const current = this.read(store, table, recordId);
    if (operation === "DELETE") {
      this.write(store, table, recordId, current ? (JSON.parse(current.data) as Json) : {}, (current?.version ?? 0) + 1, true);
      (this.answer.purged_ids[table] ??= []).push(recordId);
      return { mappedTo: null };
    }
    if (table === LINE_TABLE && (operation === "INSERT" || operation === "UPDATE") && !current?.deleted) {
      const key = { accountId: this.accountId, storeId: store, recordId };
      const merged = mergeReceivedQuantity(this.ctx.db, key, this.deviceId, payload, current ? (JSON.parse(current.data) as Json) : null);
      if ("reason" in merged) return merged;
      const outcome = this.applyRecord(store, table, recordId, operation, merged.payload, current, isReceiptOnlyChange(payload));
      if (!("reason" in outcome) && "quantity_received" in payload) noteSyncedQuantity(this.ctx.db, key, this.deviceId, payload.quantity_received);
      return outcome;
    }
    return this.applyRecord(store, table, recordId, operation, payload, current, false);
  }

  private applyRecord(
    store: string,
    table: string,
    recordId: string,
    operation: string,
    payload: Json,
    current: RecordRow | undefined,
    mergedReceipt: boolean,
  ): { reason: string } | { mappedTo: string | null } {
    if (operation === "INSERT") {
      if (current?.deleted) return { mappedTo: null };
      const mappedTo = current ? null : this.mergedByName(store, table, recordId, payload);
      if (mappedTo !== null) return { mappedTo };
      const base = current ? (JSON.parse(current.data) as Json) : {};
      this.write(store, table, recordId, { ...base, ...payload }, (current?.version ?? 0) + 1, false);
      return { mappedTo: null };
    }
    if (operation !== "UPDATE") return { reason: "unsupported_operation" };
    const record = current ?? (table === "stores" ? this.accountStore(recordId) : undefined);
    if (!record) return { reason: "other" };
    if (record.deleted) return { mappedTo: null };
    // Every till of an account edits the one store record, each its own fields (settings, seeding
    // marks): its updates are merged field by field without a version check.
    const unchecked =
      mergedReceipt || table === "stores" || (table === "stock_batches" && Object.keys(payload).every((key) => QUANTITY_ONLY_BATCH_KEYS.has(key)));
    const sent = Number(payload._version);
    if (!unchecked && sent !== record.version) {
      const ownWrites = Number.isFinite(sent) && sent < record.version && this.behindOnlyByOwnWrites(store, table, recordId, sent, record.version);
      if (!ownWrites) return { reason: "version_conflict" };
    }
    this.write(store, table, recordId, { ...(JSON.parse(record.data) as Json), ...payload }, record.version + 1, false);
    return { mappedTo: null };
  }

  handle(item: PushItem): void {
    const table = String(item.table_name ?? "");
    const recordId = String(item.record_id ?? "");
    const operation = String(item.operation ?? "");
    const queueId = String(item.id ?? "");
    // A device's queue ids start again after its database is rebuilt, so a re-sent item is one
    // with the same id and the same content.
    const itemHash = createHash("sha256").update(JSON.stringify([table, recordId, operation, item.payload ?? null])).digest("hex");
    const fail = (reason: string): void => void this.answer.failed.push({ id: item.id, table_name: table, record_id: recordId, reason });
    if (!table || !recordId) return fail("other");
    const reason = takeRefusal(this.ctx.db, table, recordId, operation);
    if (reason !== null) return fail(reason);
    const seen = this.deviceId
      ? (this.ctx.db
          .prepare("SELECT mapped_to FROM sync_accepted_items WHERE account_id = ? AND device_id = ? AND queue_id = ? AND item_hash = ?")
          .get(this.accountId, this.deviceId, queueId, itemHash) as { mapped_to: string | null } | undefined)
      : undefined;
    let mappedTo: string | null;
    if (seen) {
      mappedTo = seen.mapped_to;
    } else {
      const payload = item.payload !== null && typeof item.payload === "object" && !Array.isArray(item.payload) ? (item.payload as Json) : {};
      const outcome = this.apply(table, recordId, operation, payload);
      if ("reason" in outcome) return fail(outcome.reason);
      mappedTo = outcome.mappedTo;
      if (this.deviceId) {
        this.ctx.db
          .prepare("INSERT INTO sync_accepted_items (account_id, device_id, queue_id, item_hash, mapped_to) VALUES (?, ?, ?, ?, ?)")
          .run(this.accountId, this.deviceId, queueId, itemHash, mappedTo);
      }
    }
    if (mappedTo !== null) (this.answer.id_map[table] ??= {})[recordId] = mappedTo;
  }
}

function headerText(value: string | string[] | undefined): string | null {
  const text = Array.isArray(value) ? value[0] : value;
  return text ? text : null;
}

function pushHandler(ctx: RouteContext): Answer {
  const { user } = ctx.caller;
  const storeId = headerText(ctx.headers["x-store-id"]);
  const deviceId = headerText(ctx.headers["x-device-id"]);
  if (storeId === null) throw refuse(422, "A store is required.");
  const owned = ctx.db.prepare("SELECT 1 FROM stores WHERE id = ? AND account_id = ?").get(storeId, user.account_id);
  if (!owned) throw refuse(403, "This store is not part of your account.");
  const changes = Array.isArray(ctx.body.changes) ? (ctx.body.changes as PushItem[]) : null;
  if (changes === null) throw refuse(422, "The changes field is required.");
  const applier = new PushApplier(ctx, user.account_id, storeId, deviceId);
  for (const item of changes) applier.handle(item ?? ({} as PushItem));
  const answer = applier.answer;
  if (deviceId) {
    const commands = ctx.db.prepare("SELECT id, command FROM sync_device_commands WHERE device_id = ? ORDER BY id").all(deviceId) as { id: number; command: string }[];
    answer.sync_commands = commands.map((row) => JSON.parse(row.command) as unknown);
    ctx.db.prepare("DELETE FROM sync_device_commands WHERE device_id = ?").run(deviceId);
  }
  answer.message = `${changes.length - answer.failed.length} of ${changes.length} changes accepted`;
  ctx.db
    .prepare("INSERT INTO sync_pushes (device_id, store_id, run_id, manual, setup, body, answer) VALUES (?, ?, ?, ?, ?, ?, ?)")
    .run(
      deviceId,
      storeId,
      headerText(ctx.headers["x-sync-run-id"]),
      ctx.query.get("manual") === "1" ? 1 : 0,
      ctx.query.get("setup") === "1" ? 1 : 0,
      JSON.stringify(ctx.body),
      JSON.stringify(answer),
    );
  return answer;
}

export const syncPushRoutes: Route[] = [{ method: "POST", path: "/app/sync/push", auth: true, handler: pushHandler }];

/** The test switches and records of the push, used by the test API. */
export const syncPushTestApi = {
  refusePushItems(db: CloudDatabase, rule: PushRefusal): void {
    db.prepare("INSERT INTO sync_push_refusals (table_name, record_id, operation, reason, remaining) VALUES (?, ?, ?, ?, ?)").run(
      rule.table_name ?? null,
      rule.record_id ?? null,
      rule.operation ?? null,
      rule.reason,
      rule.count ?? null,
    );
  },
  queueSyncCommand(db: CloudDatabase, deviceId: string, command: unknown): void {
    db.prepare("INSERT INTO sync_device_commands (device_id, command) VALUES (?, ?)").run(deviceId, JSON.stringify(command));
  },
  pushes(db: CloudDatabase): RecordedPush[] {
    const rows = db.prepare("SELECT * FROM sync_pushes ORDER BY id").all() as {
      device_id: string | null;
      store_id: string | null;
      run_id: string | null;
      manual: number;
      setup: number;
      body: string;
      answer: string;
    }[];
    return rows.map((row) => ({
      deviceId: row.device_id,
      storeId: row.store_id,
      runId: row.run_id,
      manual: row.manual === 1,
      setup: row.setup === 1,
      body: JSON.parse(row.body) as Json,
      answer: JSON.parse(row.answer) as Answer,
    }));
  },
  syncRecords(db: CloudDatabase, storeId: string, table?: string): StoredRecord[] {
    const rows = db
      .prepare("SELECT table_name, record_id, data, version, deleted, updated_at FROM sync_records WHERE store_id = ? AND (? IS NULL OR table_name = ?) ORDER BY rowid")
      .all(storeId, table ?? null, table ?? null) as { table_name: string; record_id: string; data: string; version: number; deleted: number; updated_at: string }[];
    return rows.map((row) => ({ ...row, data: JSON.parse(row.data) as Json, deleted: row.deleted === 1 }));
  },
  clearPushSwitches(db: CloudDatabase): void {
    db.exec("DELETE FROM sync_push_refusals; DELETE FROM sync_device_commands;");
  },
};
