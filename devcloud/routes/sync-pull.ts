// The pull and its neighbours: the tills read back what every till of their store pushed, paged
// per table by (`updated_at`, id); `stores` is always the account's whole list and `users` the
// account's people of the store with what the tills pushed of them. The counts answer the daily
// health check, and the quantity reconcile writes correction movements.
import { randomUUID } from "node:crypto";
import type { Clock } from "../clock";
import type { CloudDatabase } from "../database";
import { publicStore, type StoreRow } from "../accounts";
import { refuse, type Route, type RouteContext, type UserRow } from "../routing";
import { LINE_TABLE, noteSyncedQuantity } from "../line-receipts";
import { pullStamp, writeSyncRecord, type Json } from "../sync-records";

export const SYNC_PULL_SCHEMA = `
CREATE TABLE IF NOT EXISTS sync_refused_stores (
  store_id TEXT PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS sync_pull_settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS device_pulls (
  store_id TEXT NOT NULL,
  device_id TEXT NOT NULL,
  device_label TEXT,
  last_pull_at TEXT NOT NULL,
  PRIMARY KEY (store_id, device_id)
);
`;

const DEFAULT_PAGE_SIZE = 500;
const NEVER_PULLED = new Set(["feedback"]);
/** Parents before their children, so a till that checks foreign keys can store each page. */
const TABLE_ORDER = [
  "stores",
  "users",
  "permission_groups",
  "categories",
  "suppliers",
  "products",
  "services",
  "stock_batches",
  "customers",
  "sales",
  "sale_items",
  "sale_services",
  "sale_item_batches",
  "stock_movements",
  "returns",
  "return_items",
  "return_services",
  "prescriptions",
  "prescription_items",
  "customer_payments",
];
const HEALTH_TABLES = ["products", "stock_batches", "sales", "customers", "categories"];
/** A device whose last pull is at least this old is listed as behind by the peer freshness. */
const PEER_STALE_MINUTES = 15;

interface Cursor {
  updated_at: string;
  id: string;
}

interface PullRow {
  id: string;
  updated_at: string;
  row: Json;
}

function headerText(value: string | string[] | undefined): string | null {
  const text = Array.isArray(value) ? value[0] : value;
  return text ? text : null;
}

const objectField = (body: Json, name: string): Json => {
  const value = body[name];
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Json) : {};
};

function readCursor(value: unknown): Cursor | null {
  if (value === null || typeof value !== "object") return null;
  const { updated_at: updatedAt, id } = value as Json;
  return typeof updatedAt === "string" && typeof id === "string" ? { updated_at: updatedAt, id } : null;
}

function pageSize(db: CloudDatabase): number {
  const value = db.prepare("SELECT value FROM sync_pull_settings WHERE key = 'page_size'").pluck().get() as string | undefined;
  const size = Number(value);
  return Number.isInteger(size) && size > 0 ? size : DEFAULT_PAGE_SIZE;
}

const later = (a: string, b: string) => (a > b ? a : b);

/** The account's stores (deleted ones marked), each with what its tills pushed of its record. */
function storeRows(db: CloudDatabase, accountId: string): PullRow[] {
  const stores = db.prepare("SELECT * FROM stores WHERE account_id = ? ORDER BY created_at, id").all(accountId) as StoreRow[];
  return stores.map((store) => {
    const pushed = db
      .prepare("SELECT data, version, updated_at FROM sync_records WHERE account_id = ? AND table_name = 'stores' AND record_id = ? ORDER BY updated_at DESC LIMIT 1")
      .get(accountId, store.id) as { data: string; version: number; updated_at: string } | undefined;
    const { slug, ...cloud } = publicStore(store);
    const own: Json = { ...cloud, store_slug: slug, deleted_at: store.deleted_at, _deleted: store.deleted_at ? 1 : 0, _version: 1 };
    const updatedAt = pushed ? later(pushed.updated_at, store.updated_at) : store.updated_at;
    const data = pushed ? (JSON.parse(pushed.data) as Json) : {};
    // The newer side wins the fields both have; the cloud's deletion always stands.
    const merged = pushed && pushed.updated_at > store.updated_at ? { ...own, ...data } : { ...data, ...own };
    if (store.deleted_at) merged._deleted = 1;
    merged._version = pushed?.version ?? 1;
    return { id: store.id, updated_at: updatedAt, row: { ...merged, id: store.id, updated_at: updatedAt } };
  });
}

/** The account's people of the store (and those of no store), with the tills' pushed fields. */
function userRows(db: CloudDatabase, accountId: string, storeId: string | null): PullRow[] {
  const people = db.prepare("SELECT * FROM users WHERE account_id = ? AND (store_id IS NULL OR store_id = ?)").all(accountId, storeId) as UserRow[];
  const byId = new Map<string, PullRow>();
  for (const user of people) {
    const row: Json = {
      id: user.id,
      email: user.email,
      username: user.username,
      first_name: user.first_name,
      last_name: user.last_name,
      role: user.role,
      store_id: user.store_id,
      is_active: 1,
      created_at: user.created_at,
      updated_at: user.updated_at,
      _version: 1,
    };
    byId.set(user.id, { id: user.id, updated_at: user.updated_at, row });
  }
  if (storeId !== null) {
    const pushed = db
      .prepare("SELECT record_id, data, version, deleted, updated_at FROM sync_records WHERE account_id = ? AND store_id = ? AND table_name = 'users'")
      .all(accountId, storeId) as { record_id: string; data: string; version: number; deleted: number; updated_at: string }[];
    for (const record of pushed) {
      const base = byId.get(record.record_id);
      const updatedAt = base ? later(base.updated_at, record.updated_at) : record.updated_at;
      const row = { ...(base?.row ?? {}), ...(JSON.parse(record.data) as Json), id: record.record_id, updated_at: updatedAt, _version: record.version, _deleted: record.deleted };
      byId.set(record.record_id, { id: record.record_id, updated_at: updatedAt, row });
    }
  }
  return [...byId.values()].sort((a, b) => (a.updated_at === b.updated_at ? (a.id < b.id ? -1 : a.id > b.id ? 1 : 0) : a.updated_at < b.updated_at ? -1 : 1));
}

interface TableWindow {
  lastSynced: string | null;
  cursor: Cursor | null;
  offset: number;
}

/** One page of a table's rows from where the till stands, and whether more follow. */
function pageOf(rows: readonly PullRow[], window: TableWindow, size: number): { rows: Json[]; more: boolean } {
  let from = rows;
  if (window.cursor) {
    const { updated_at: at, id } = window.cursor;
    from = rows.filter((row) => row.updated_at > at || (row.updated_at === at && row.id > id));
  } else {
    if (window.lastSynced) from = rows.filter((row) => row.updated_at >= window.lastSynced!);
    from = from.slice(window.offset);
  }
  return { rows: from.slice(0, size).map((row) => row.row), more: from.length > size };
}

function recordPage(db: CloudDatabase, accountId: string, storeId: string, table: string, window: TableWindow, size: number): { rows: Json[]; more: boolean } {
  const where = ["account_id = ?", "store_id = ?", "table_name = ?"];
  const params: unknown[] = [accountId, storeId, table];
  if (window.cursor) {
    where.push("(updated_at > ? OR (updated_at = ? AND record_id > ?))");
    params.push(window.cursor.updated_at, window.cursor.updated_at, window.cursor.id);
  } else if (window.lastSynced) {
    where.push("updated_at >= ?");
    params.push(window.lastSynced);
  }
  const offset = window.cursor ? 0 : window.offset;
  const found = db
    .prepare(`SELECT record_id, data, version, deleted FROM sync_records WHERE ${where.join(" AND ")} ORDER BY updated_at, record_id LIMIT ? OFFSET ?`)
    .all(...params, size + 1, offset) as { record_id: string; data: string; version: number; deleted: number }[];
  const rows = found.slice(0, size).map((record) => ({ ...(JSON.parse(record.data) as Json), id: record.record_id, _version: record.version, _deleted: record.deleted }));
  return { rows, more: found.length > size };
}

function orderTables(tables: Iterable<string>): string[] {
  const rank = (table: string) => {
    const index = TABLE_ORDER.indexOf(table);
    return index === -1 ? TABLE_ORDER.length : index;
  };
  return [...new Set(tables)].sort((a, b) => rank(a) - rank(b) || (a < b ? -1 : a > b ? 1 : 0));
}

/** Owners and admins reach every store of the account; other people only their own store. */
const ACCOUNT_WIDE_ROLES = new Set(["store_owner", "admin", "super_admin"]);
const seesWholeAccount = (user: UserRow) => user.store_id === null || ACCOUNT_WIDE_ROLES.has(user.role);

/** Whether the caller may sync the store: a live store of the account that the caller reaches. */
function storeIsAvailable(db: CloudDatabase, user: UserRow, storeId: string): boolean {
  const refused = db.prepare("SELECT 1 FROM sync_refused_stores WHERE store_id = ?").get(storeId);
  if (refused) return false;
  const live = db.prepare("SELECT 1 FROM stores WHERE id = ? AND account_id = ? AND deleted_at IS NULL").get(storeId, user.account_id);
  if (!live) return false;
  return seesWholeAccount(user) || user.store_id === storeId;
}

function pullHandler(ctx: RouteContext) {
  const { user } = ctx.caller;
  const storeId = headerText(ctx.headers["x-store-id"]);
  const lastSynced = objectField(ctx.body, "last_synced");
  const offsets = objectField(ctx.body, "page_offset");
  const cursors = objectField(ctx.body, "page_cursor");
  const windowOf = (table: string): TableWindow => ({
    lastSynced: typeof lastSynced[table] === "string" ? (lastSynced[table] as string) : null,
    cursor: readCursor(cursors[table]),
    offset: Number.isInteger(offsets[table]) && (offsets[table] as number) > 0 ? (offsets[table] as number) : 0,
  });
  const size = pageSize(ctx.db);
  const serverTimestamp = pullStamp(ctx.db, ctx.clock);
  const changes: Record<string, Json[]> = {};
  const hasMore: Record<string, boolean> = {};

  // The whole list every pull, once: on the pull's first page of stores.
  const stores = windowOf("stores").offset === 0 ? storeRows(ctx.db, user.account_id) : [];
  const visibleStores = seesWholeAccount(user) ? stores : stores.filter((store) => store.id === user.store_id);
  changes.stores = visibleStores.map((store) => store.row);
  hasMore.stores = false;

  const available = storeId !== null && storeIsAvailable(ctx.db, user, storeId);
  const users = pageOf(userRows(ctx.db, user.account_id, available ? storeId : null), windowOf("users"), size);
  changes.users = users.rows;
  hasMore.users = users.more;

  if (storeId !== null && !available) {
    return { changes, has_more: hasMore, server_timestamp: serverTimestamp, refused_store_id: storeId };
  }
  if (storeId !== null) {
    recordDevicePull(ctx.db, storeId, headerText(ctx.headers["x-device-id"]), headerText(ctx.headers["x-device-label"]), ctx.clock.iso());
    const tables = (
      ctx.db.prepare("SELECT DISTINCT table_name FROM sync_records WHERE account_id = ? AND store_id = ?").pluck().all(user.account_id, storeId) as string[]
    ).filter((table) => table !== "stores" && table !== "users" && !NEVER_PULLED.has(table));
    const deviceId = headerText(ctx.headers["x-device-id"]);
    for (const table of orderTables(tables)) {
      const page = recordPage(ctx.db, user.account_id, storeId, table, windowOf(table), size);
      changes[table] = page.rows;
      hasMore[table] = page.more;
      if (table === LINE_TABLE) {
        for (const row of page.rows) noteSyncedQuantity(ctx.db, { accountId: user.account_id, storeId, recordId: String(row.id) }, deviceId, row.quantity_received);
      }
    }
  }
  return { changes, has_more: hasMore, server_timestamp: serverTimestamp };
}

function recordDevicePull(db: CloudDatabase, storeId: string, deviceId: string | null, label: string | null, at: string): void {
  if (deviceId === null) return;
  db.prepare(
    `INSERT INTO device_pulls (store_id, device_id, device_label, last_pull_at) VALUES (?, ?, ?, ?)
     ON CONFLICT(store_id, device_id) DO UPDATE SET device_label = COALESCE(excluded.device_label, device_label), last_pull_at = excluded.last_pull_at`,
  ).run(storeId, deviceId, label, at);
}

/** The store of the request: the caller's account's, else refused. */
export function requestStore(ctx: RouteContext): string {
  const storeId = headerText(ctx.headers["x-store-id"]);
  if (storeId === null) throw refuse(422, "A store is required.");
  if (!ctx.db.prepare("SELECT 1 FROM stores WHERE id = ? AND account_id = ?").get(storeId, ctx.caller.user.account_id)) {
    throw refuse(403, "This store is not part of your account.");
  }
  return storeId;
}

function countsHandler(ctx: RouteContext) {
  const storeId = requestStore(ctx);
  const counts: Record<string, number> = {};
  for (const table of HEALTH_TABLES) {
    counts[table] = ctx.db
      .prepare("SELECT COUNT(*) FROM sync_records WHERE account_id = ? AND store_id = ? AND table_name = ? AND deleted = 0")
      .pluck()
      .get(ctx.caller.user.account_id, storeId, table) as number;
  }
  return { success: true, counts };
}

/**
 * The till's batch quantities are what its shelves hold: where the store's movement log sums to
 * something else, a correction movement of the difference is written and handed back.
 */
function reconcileHandler(ctx: RouteContext) {
  const storeId = requestStore(ctx);
  const accountId = ctx.caller.user.account_id;
  const batches = Array.isArray(ctx.body.batches) ? (ctx.body.batches as unknown[]) : [];
  const movements: Json[] = [];
  for (const entry of batches) {
    if (entry === null || typeof entry !== "object") continue;
    const { id, quantity } = entry as Json;
    if (typeof id !== "string" || typeof quantity !== "number" || !Number.isFinite(quantity)) continue;
    const batch = ctx.db
      .prepare("SELECT data FROM sync_records WHERE account_id = ? AND store_id = ? AND table_name = 'stock_batches' AND record_id = ? AND deleted = 0")
      .pluck()
      .get(accountId, storeId, id) as string | undefined;
    if (!batch) continue;
    const logged = ctx.db
      .prepare(
        `SELECT COALESCE(SUM(CAST(json_extract(data, '$.quantity') AS REAL)), 0) FROM sync_records
          WHERE account_id = ? AND store_id = ? AND table_name = 'stock_movements' AND deleted = 0 AND json_extract(data, '$.stock_batch_id') = ?`,
      )
      .pluck()
      .get(accountId, storeId, id) as number;
    const difference = Math.round((quantity - logged) * 1e6) / 1e6;
    if (difference === 0) continue;
    const now = ctx.clock.iso();
    const movementId = randomUUID();
    const data: Json = {
      stock_batch_id: id,
      product_id: (JSON.parse(batch) as Json).product_id ?? null,
      store_id: storeId,
      movement_type: "adjustment",
      quantity: difference,
      reason: "Quantity reconcile",
      performed_by: ctx.caller.user.id,
      movement_date: now,
      created_at: now,
    };
    movements.push(writeSyncRecord(ctx.db, ctx.clock, { accountId, storeId, table: "stock_movements", recordId: movementId, data, version: 1, deleted: false, deviceId: null }));
  }
  return { reconciled: movements.length, checked: batches.length, movements };
}

/** The store's other devices whose last pull is 15 minutes old or more, with how far behind they are. */
function peerFreshnessHandler(ctx: RouteContext) {
  const storeId = requestStore(ctx);
  const deviceId = headerText(ctx.headers["x-device-id"]);
  const now = ctx.clock.now();
  const pulls = ctx.db.prepare("SELECT device_id, device_label, last_pull_at FROM device_pulls WHERE store_id = ? ORDER BY last_pull_at").all(storeId) as {
    device_id: string;
    device_label: string | null;
    last_pull_at: string;
  }[];
  const staleDevices = pulls
    .filter((pull) => pull.device_id !== deviceId)
    .map((pull) => ({ device_id: pull.device_id, device_label: pull.device_label, last_pull_at: pull.last_pull_at, minutes_behind: Math.floor((now - Date.parse(pull.last_pull_at)) / 60_000) }))
    .filter((pull) => pull.minutes_behind >= PEER_STALE_MINUTES);
  return { stale_devices: staleDevices };
}

export const syncPullRoutes: Route[] = [
  { method: "POST", path: "/app/sync/pull", auth: true, handler: pullHandler },
  { method: "GET", path: "/app/sync/counts", auth: true, handler: countsHandler },
  { method: "POST", path: "/app/sync/reconcile-quantities", auth: true, handler: reconcileHandler },
  { method: "GET", path: "/app/sync/peer-freshness", auth: true, handler: peerFreshnessHandler },
];

/** The test switches and seeds of the pull, used by the test API. */
export const syncPullTestApi = {
  /** Records as the store's tills would have pushed them (`_version` and `_deleted` read from each row). */
  seedSyncRecords(db: CloudDatabase, clock: Clock, storeId: string, table: string, rows: Json[]): Json[] {
    const accountId = db.prepare("SELECT account_id FROM stores WHERE id = ?").pluck().get(storeId) as string | undefined;
    if (!accountId) throw new Error(`No store ${storeId}`);
    return rows.map((row) => {
      const { _version: version, _deleted: deleted, ...data } = row;
      const recordId = typeof row.id === "string" ? row.id : randomUUID();
      return writeSyncRecord(db, clock, { accountId, storeId, table, recordId, data, version: Number(version ?? 1) || 1, deleted: deleted === 1 || deleted === true, deviceId: null });
    });
  },
  refuseStore(db: CloudDatabase, storeId: string): void {
    db.prepare("INSERT OR IGNORE INTO sync_refused_stores (store_id) VALUES (?)").run(storeId);
  },
  allowStore(db: CloudDatabase, storeId: string): void {
    db.prepare("DELETE FROM sync_refused_stores WHERE store_id = ?").run(storeId);
  },
  setPullPageSize(db: CloudDatabase, size: number | null): void {
    if (size === null) db.prepare("DELETE FROM sync_pull_settings WHERE key = 'page_size'").run();
    else db.prepare("INSERT INTO sync_pull_settings (key, value) VALUES ('page_size', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value").run(String(size));
  },
  clearPullSwitches(db: CloudDatabase): void {
    db.exec("DELETE FROM sync_refused_stores; DELETE FROM sync_pull_settings;");
  },
  /** Records the device's last pull of the store at `at` (an ISO instant), as its pull would. */
  setDevicePull(db: CloudDatabase, storeId: string, deviceId: string, at: string, label: string | null = null): void {
    recordDevicePull(db, storeId, deviceId, label, at);
  },
};
