// What the service sends the tills besides sync: broadcasts to stores, alerts to an account and the
// orders placed in a store's web shop, which a till fulfils.
import type { CloudDatabase } from "../database";
import { refuse, type Route, type RouteContext } from "../routing";

export const FEEDS_SCHEMA = `
CREATE TABLE IF NOT EXISTS announcements (
  id TEXT PRIMARY KEY,
  store_id TEXT,
  type TEXT NOT NULL,
  title TEXT NOT NULL,
  message TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS alerts (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  time TEXT NOT NULL,
  type TEXT NOT NULL,
  link TEXT,
  is_read INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS online_orders (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  store_id TEXT NOT NULL,
  order_json TEXT NOT NULL,
  order_status TEXT NOT NULL,
  position INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS online_order_fulfilments (
  id INTEGER PRIMARY KEY,
  order_id TEXT NOT NULL,
  body TEXT NOT NULL,
  received_at TEXT NOT NULL
);
`;

export interface SeedAnnouncement {
  id: string;
  type: string;
  title: string;
  message: string;
}

export interface SeedAlert {
  id: string;
  title: string;
  description: string;
  time?: string;
  type?: string;
  link?: string | null;
  isRead?: boolean;
}

/** An order as the web shop holds it; `order_status` is `pending` unless given. */
export type SeedOnlineOrder = Record<string, unknown> & { id: string };

const nextPosition = (db: CloudDatabase, table: string) => (db.prepare(`SELECT COALESCE(MAX(position), 0) + 1 FROM ${table}`).pluck().get() as number);

/** The store named by the request's `X-Store-ID` / `X-Store-Id` when it is one of the caller's account. */
function callerStore(ctx: RouteContext): string | null {
  const header = ctx.headers["x-store-id"];
  const storeId = Array.isArray(header) ? header[0] : header;
  if (!storeId) return null;
  const owned = ctx.db.prepare("SELECT 1 FROM stores WHERE id = ? AND account_id = ?").get(storeId, ctx.caller.user.account_id);
  return owned ? storeId : null;
}

function orderOf(row: { order_json: string; order_status: string }): Record<string, unknown> {
  return { ...(JSON.parse(row.order_json) as Record<string, unknown>), order_status: row.order_status };
}

export const feedRoutes: Route[] = [
  {
    // The broadcasts for every store and those for the caller's store (none for a store of another account).
    method: "GET",
    path: "/announcements",
    auth: true,
    handler: (ctx) => {
      const storeId = callerStore(ctx);
      const rows = ctx.db
        .prepare("SELECT id, type, title, message FROM announcements WHERE store_id IS NULL OR store_id = ? ORDER BY position")
        .all(storeId);
      return { success: true, data: rows };
    },
  },
  {
    method: "GET",
    path: "/alerts",
    auth: true,
    handler: (ctx) =>
      (
        ctx.db.prepare("SELECT id, title, description, time, type, link, is_read FROM alerts WHERE account_id = ? ORDER BY position").all(ctx.caller.user.account_id) as (Record<
          string,
          unknown
        > & { is_read: number; link: string | null })[]
      ).map(({ is_read, link, ...alert }) => ({ ...alert, isRead: is_read === 1, ...(link === null ? {} : { link }) })),
  },
  {
    method: "POST",
    path: "/alerts/:id/read",
    auth: true,
    handler: (ctx) => {
      const changed = ctx.db.prepare("UPDATE alerts SET is_read = 1 WHERE id = ? AND account_id = ?").run(ctx.params.id, ctx.caller.user.account_id).changes;
      if (changed === 0) throw refuse(404, "Notification not found.");
      return { success: true };
    },
  },
  {
    // The web shop's orders of the account (of one store when `X-Store-Id` names one), newest first.
    method: "GET",
    path: "/app/online-orders",
    auth: true,
    handler: (ctx) => {
      const storeId = callerStore(ctx);
      const rows = ctx.db
        .prepare("SELECT order_json, order_status FROM online_orders WHERE account_id = ? AND (? IS NULL OR store_id = ?) ORDER BY position DESC")
        .all(ctx.caller.user.account_id, storeId, storeId) as { order_json: string; order_status: string }[];
      return { orders: rows.map(orderOf) };
    },
  },
  {
    method: "POST",
    path: "/app/online-orders/:id/fulfill",
    auth: true,
    handler: (ctx) => {
      const row = ctx.db.prepare("SELECT order_json, order_status FROM online_orders WHERE id = ? AND account_id = ?").get(ctx.params.id, ctx.caller.user.account_id) as
        | { order_json: string; order_status: string }
        | undefined;
      if (!row) throw refuse(404, "Order not found.");
      const status = typeof ctx.body.status === "string" ? ctx.body.status : null;
      if (status !== "fulfilled") throw refuse(422, "The status field must be fulfilled.");
      ctx.db.prepare("INSERT INTO online_order_fulfilments (order_id, body, received_at) VALUES (?, ?, ?)").run(ctx.params.id, JSON.stringify(ctx.body), ctx.clock.iso());
      ctx.db.prepare("UPDATE online_orders SET order_status = ? WHERE id = ?").run(status, ctx.params.id);
      return { success: true, order: orderOf({ order_json: row.order_json, order_status: status }) };
    },
  },
];

export const feedsTestApi = {
  /** A broadcast to one store, or to every store when `storeId` is null. */
  seedAnnouncement(db: CloudDatabase, storeId: string | null, announcement: SeedAnnouncement): void {
    db.prepare("INSERT INTO announcements (id, store_id, type, title, message, position) VALUES (?, ?, ?, ?, ?, ?)").run(
      announcement.id,
      storeId,
      announcement.type,
      announcement.title,
      announcement.message,
      nextPosition(db, "announcements"),
    );
  },
  seedAlert(db: CloudDatabase, accountId: string, alert: SeedAlert): void {
    db.prepare("INSERT INTO alerts (id, account_id, title, description, time, type, link, is_read, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").run(
      alert.id,
      accountId,
      alert.title,
      alert.description,
      alert.time ?? "Just now",
      alert.type ?? "info",
      alert.link ?? null,
      alert.isRead ? 1 : 0,
      nextPosition(db, "alerts"),
    );
  },
  seedOnlineOrder(db: CloudDatabase, storeId: string, order: SeedOnlineOrder): void {
    const accountId = db.prepare("SELECT account_id FROM stores WHERE id = ?").pluck().get(storeId) as string | undefined;
    if (!accountId) throw new Error(`Unknown store ${storeId}`);
    const { order_status: status, ...rest } = order;
    db.prepare("INSERT INTO online_orders (id, account_id, store_id, order_json, order_status, position) VALUES (?, ?, ?, ?, ?, ?)").run(
      order.id,
      accountId,
      storeId,
      JSON.stringify(rest),
      typeof status === "string" ? status : "pending",
      nextPosition(db, "online_orders"),
    );
  },
  /** Every fulfilment the stand-in took, oldest first, with the body sent. */
  onlineOrderFulfilments(db: CloudDatabase): { orderId: string; body: unknown }[] {
    return (db.prepare("SELECT order_id, body FROM online_order_fulfilments ORDER BY id").all() as { order_id: string; body: string }[]).map((row) => ({
      orderId: row.order_id,
      body: JSON.parse(row.body),
    }));
  },
  alertReadState(db: CloudDatabase, id: string): boolean | null {
    const read = db.prepare("SELECT is_read FROM alerts WHERE id = ?").pluck().get(id) as number | undefined;
    return read === undefined ? null : read === 1;
  },
};
