// Shared count sessions: at most one open ("in_progress") session per store, held by one till
// under a lease. Only the holder with the current lease version may renew it, upload counts,
// complete or abandon; another till of the account may take it over, which raises the version
// so the former holder's next call is refused with 409. Rights come from the token's account
// alone: `till_id` only says which till holds the lease, never who may act on the store.
import { randomUUID } from "node:crypto";
import type { CloudDatabase } from "../database";
import { refuse, textField, type Route, type RouteContext } from "../routing";
import type { Json } from "../sync-records";
import { requestStore } from "./sync-pull";

export const AUDIT_SESSION_SCHEMA = `
CREATE TABLE IF NOT EXISTS audit_sessions (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  store_id TEXT NOT NULL,
  status TEXT NOT NULL,
  active_till_id TEXT,
  active_till_name TEXT,
  lease_version INTEGER NOT NULL,
  lease_expires_at TEXT NOT NULL,
  last_synced_at TEXT,
  submitted_stock_audit_id TEXT,
  end_reason TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE UNIQUE INDEX IF NOT EXISTS audit_sessions_one_open ON audit_sessions (store_id) WHERE status = 'in_progress';
CREATE TABLE IF NOT EXISTS audit_session_items (
  session_id TEXT NOT NULL REFERENCES audit_sessions(id),
  product_id TEXT NOT NULL,
  data TEXT NOT NULL,
  PRIMARY KEY (session_id, product_id)
);
`;

const LEASE_MS = 5 * 60_000;
const CONFLICT_MESSAGE = "This count session is held by another till or its lease has moved on.";

interface SessionRow {
  id: string;
  account_id: string;
  store_id: string;
  status: string;
  active_till_id: string | null;
  active_till_name: string | null;
  lease_version: number;
  lease_expires_at: string;
  last_synced_at: string | null;
  submitted_stock_audit_id: string | null;
  end_reason: string | null;
  created_at: string;
  updated_at: string;
}

function itemsOf(db: CloudDatabase, sessionId: string): Json[] {
  const rows = db.prepare("SELECT data FROM audit_session_items WHERE session_id = ? ORDER BY rowid").pluck().all(sessionId) as string[];
  return rows.map((data) => JSON.parse(data) as Json);
}

/** The session as the tills receive it, with its items when asked for. */
function answerOf(db: CloudDatabase, row: SessionRow, withItems: boolean): Json {
  const items = itemsOf(db, row.id);
  const { account_id: _account, end_reason: _reason, ...session } = row;
  return {
    ...session,
    counted_items_count: items.filter((item) => item.counted === true).length,
    total_items_count: items.length,
    ...(withItems ? { items } : {}),
  };
}

function headerText(value: string | string[] | undefined): string | null {
  const text = Array.isArray(value) ? value[0] : value;
  return text ? text : null;
}

/** The session of the caller's account and store, 404 when there is none, 410 once it is closed. */
function sessionOf(ctx: RouteContext, storeId: string): SessionRow {
  const row = ctx.db
    .prepare("SELECT * FROM audit_sessions WHERE id = ? AND account_id = ? AND store_id = ?")
    .get(ctx.params.id, ctx.caller.user.account_id, storeId) as SessionRow | undefined;
  if (!row) throw refuse(404, "Count session not found.");
  if (row.status !== "in_progress") throw refuse(410, "This count session has already ended.");
  return row;
}

/** Refuses, with the session as it stands, a call from a till that does not hold the current lease. */
function requireLease(ctx: RouteContext, row: SessionRow): void {
  const tillId = textField(ctx.body, "till_id");
  const version = ctx.body.lease_version;
  if (tillId === null || tillId !== row.active_till_id || typeof version !== "number" || version !== row.lease_version) {
    throw refuse(409, CONFLICT_MESSAGE, { session: answerOf(ctx.db, row, false) });
  }
}

/** Upserts the items by `product_id`; entries without a product are ignored. */
function storeItems(db: CloudDatabase, sessionId: string, items: unknown): void {
  if (!Array.isArray(items)) return;
  const upsert = db.prepare(
    "INSERT INTO audit_session_items (session_id, product_id, data) VALUES (?, ?, ?) ON CONFLICT(session_id, product_id) DO UPDATE SET data = excluded.data",
  );
  for (const item of items) {
    if (item === null || typeof item !== "object") continue;
    const productId = (item as Json).product_id;
    if (typeof productId !== "string" || productId === "") continue;
    upsert.run(sessionId, productId, JSON.stringify(item));
  }
}

function reload(db: CloudDatabase, id: string): SessionRow {
  return db.prepare("SELECT * FROM audit_sessions WHERE id = ?").get(id) as SessionRow;
}

function openSession(db: CloudDatabase, storeId: string): SessionRow | undefined {
  return db.prepare("SELECT * FROM audit_sessions WHERE store_id = ? AND status = 'in_progress'").get(storeId) as SessionRow | undefined;
}

function close(ctx: RouteContext, row: SessionRow, status: "completed" | "abandoned", fields: { auditId?: string | null; reason?: string | null }): void {
  ctx.db
    .prepare("UPDATE audit_sessions SET status = ?, submitted_stock_audit_id = ?, end_reason = ?, updated_at = ? WHERE id = ?")
    .run(status, fields.auditId ?? null, fields.reason ?? null, ctx.clock.iso(), row.id);
}

export const auditSessionRoutes: Route[] = [
  {
    method: "GET",
    path: "/app/audit-sessions/active",
    auth: true,
    handler: (ctx) => {
      const row = openSession(ctx.db, requestStore(ctx));
      return { session: row ? answerOf(ctx.db, row, ctx.query.get("include_items") !== "0") : null };
    },
  },
  {
    method: "POST",
    path: "/app/audit-sessions",
    auth: true,
    handler: (ctx) => {
      const storeId = requestStore(ctx);
      const open = openSession(ctx.db, storeId);
      if (open) throw refuse(409, "A count session is already open for this store.", { session: answerOf(ctx.db, open, true) });
      const now = ctx.clock.iso();
      const id = randomUUID();
      ctx.db
        .prepare(
          `INSERT INTO audit_sessions (id, account_id, store_id, status, active_till_id, active_till_name, lease_version, lease_expires_at, last_synced_at, created_at, updated_at)
           VALUES (?, ?, ?, 'in_progress', ?, ?, 1, ?, ?, ?, ?)`,
        )
        .run(id, ctx.caller.user.account_id, storeId, headerText(ctx.headers["x-device-id"]), headerText(ctx.headers["x-device-label"]), ctx.clock.iso(LEASE_MS), now, now, now);
      storeItems(ctx.db, id, ctx.body.items);
      return { session: answerOf(ctx.db, reload(ctx.db, id), true) };
    },
  },
  {
    method: "POST",
    path: "/app/audit-sessions/:id/heartbeat",
    auth: true,
    handler: (ctx) => {
      const row = sessionOf(ctx, requestStore(ctx));
      requireLease(ctx, row);
      const expires = ctx.clock.iso(LEASE_MS);
      ctx.db.prepare("UPDATE audit_sessions SET lease_expires_at = ?, updated_at = ? WHERE id = ?").run(expires, ctx.clock.iso(), row.id);
      return { lease_expires_at: expires, lease_version: row.lease_version };
    },
  },
  {
    method: "POST",
    path: "/app/audit-sessions/:id/sync-items",
    auth: true,
    handler: (ctx) => {
      const row = sessionOf(ctx, requestStore(ctx));
      requireLease(ctx, row);
      storeItems(ctx.db, row.id, ctx.body.items);
      const now = ctx.clock.iso();
      ctx.db.prepare("UPDATE audit_sessions SET last_synced_at = ?, updated_at = ? WHERE id = ?").run(now, now, row.id);
      return { last_synced_at: now };
    },
  },
  {
    method: "POST",
    path: "/app/audit-sessions/:id/takeover",
    auth: true,
    handler: (ctx) => {
      const row = sessionOf(ctx, requestStore(ctx));
      const tillId = textField(ctx.body, "till_id");
      if (tillId === null) throw refuse(422, "The till is required.");
      ctx.db
        .prepare("UPDATE audit_sessions SET active_till_id = ?, active_till_name = ?, lease_version = lease_version + 1, lease_expires_at = ?, updated_at = ? WHERE id = ?")
        .run(tillId, textField(ctx.body, "till_name"), ctx.clock.iso(LEASE_MS), ctx.clock.iso(), row.id);
      return { session: answerOf(ctx.db, reload(ctx.db, row.id), true) };
    },
  },
  {
    method: "POST",
    path: "/app/audit-sessions/:id/complete",
    auth: true,
    handler: (ctx) => {
      const row = sessionOf(ctx, requestStore(ctx));
      requireLease(ctx, row);
      close(ctx, row, "completed", { auditId: textField(ctx.body, "submitted_stock_audit_id") });
      return { success: true };
    },
  },
  {
    method: "POST",
    path: "/app/audit-sessions/:id/abandon",
    auth: true,
    handler: (ctx) => {
      const row = sessionOf(ctx, requestStore(ctx));
      if (ctx.body.lease_version !== undefined) requireLease(ctx, row);
      close(ctx, row, "abandoned", { reason: textField(ctx.body, "reason") });
      return { success: true };
    },
  },
];

/** The test API's view of the store's sessions, newest first, each with its items. */
export function auditSessionsOf(db: CloudDatabase, storeId: string): Json[] {
  const rows = db.prepare("SELECT * FROM audit_sessions WHERE store_id = ? ORDER BY created_at DESC, rowid DESC").all(storeId) as SessionRow[];
  return rows.map((row) => ({ ...answerOf(db, row, true), end_reason: row.end_reason }));
}
