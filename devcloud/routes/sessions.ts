// The signed-in user's sessions (one per signed-in device) and the owner's till re-link codes.
import { randomInt } from "node:crypto";
import { findStore } from "../accounts";
import { openSession, publicUser, revokeSession, sessionDetailsOf } from "../auth";
import type { CloudSession } from "../../frontend/sync/cloud-types";
import { refuse, textField, type Route, type UserRow } from "../routing";

const CODE_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZ23456789";
const CODE_LENGTH = 8;
export const RELINK_CODE_LIFETIME_MS = 15 * 60_000;

// A stored session is what the client reads, less the flag that depends on who asks.
type SessionRow = Omit<CloudSession, "is_current">;

export function newRelinkCode(): string {
  return Array.from({ length: CODE_LENGTH }, () => CODE_ALPHABET[randomInt(CODE_ALPHABET.length)]).join("");
}

const normaliseCode = (code: unknown) => (typeof code === "string" ? code.replace(/\s+/g, "").toUpperCase() : "");

export const sessionRoutes: Route[] = [
  {
    method: "GET",
    path: "/sessions",
    auth: true,
    handler: (ctx) => {
      const rows = ctx.db
        .prepare(
          `SELECT s.* FROM sessions s
            WHERE s.user_id = ? AND s.revoked_at IS NULL
              AND EXISTS (SELECT 1 FROM tokens t WHERE t.session_id = s.id AND t.expires_at > ?)
            ORDER BY s.last_used_at DESC, s.created_at DESC`,
        )
        .all(ctx.caller.user.id, ctx.clock.iso()) as SessionRow[];
      return rows.map((row) => ({
        id: row.id,
        name: row.name,
        user_agent: row.user_agent,
        device_id: row.device_id,
        ip_address: row.ip_address,
        last_used_at: row.last_used_at,
        created_at: row.created_at,
        is_current: row.id === ctx.caller.sessionId,
      }));
    },
  },
  {
    method: "DELETE",
    path: "/sessions/:id",
    auth: true,
    handler: (ctx) => {
      const owned = ctx.db.prepare("SELECT 1 FROM sessions WHERE id = ? AND user_id = ? AND revoked_at IS NULL").get(ctx.params.id, ctx.caller.user.id);
      if (!owned) throw refuse(404, "Session not found.");
      revokeSession(ctx.db, ctx.clock, ctx.params.id);
      return { success: true, message: "Session revoked" };
    },
  },
  {
    method: "POST",
    path: "/sessions/revoke-all",
    auth: true,
    handler: (ctx) => {
      const others = ctx.db
        .prepare("SELECT id FROM sessions WHERE user_id = ? AND id <> ? AND revoked_at IS NULL")
        .all(ctx.caller.user.id, ctx.caller.sessionId) as { id: string }[];
      for (const { id } of others) revokeSession(ctx.db, ctx.clock, id);
      return { success: true, message: "Logged out of all other devices", revoked: others.length };
    },
  },
  {
    method: "POST",
    path: "/app/relink-code",
    auth: true,
    handler: (ctx) => {
      const { user } = ctx.caller;
      if (user.role !== "store_owner") throw refuse(403, "Only the store owner can generate a re-link code.");
      const storeId = textField(ctx.body, "store_id");
      if (!storeId || !findStore(ctx.db, user.account_id, storeId)) throw refuse(404, "Store not found.");
      const code = newRelinkCode();
      const expiresAt = ctx.clock.iso(RELINK_CODE_LIFETIME_MS);
      ctx.db
        .prepare("INSERT INTO relink_codes (code, store_id, created_by, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
        .run(code, storeId, user.id, ctx.clock.iso(), expiresAt);
      return { code, expires_at: expiresAt };
    },
  },
  {
    method: "POST",
    path: "/app/relink-code/consume",
    auth: false,
    handler: (ctx) => {
      const code = normaliseCode(ctx.body.code);
      const row = ctx.db
        .prepare(
          `SELECT r.store_id, r.created_by FROM relink_codes r JOIN stores s ON s.id = r.store_id
            WHERE r.code = ? AND r.used_at IS NULL AND r.expires_at > ? AND s.deleted_at IS NULL`,
        )
        .get(code, ctx.clock.iso()) as { store_id: string; created_by: string } | undefined;
      if (!row) throw refuse(422, "Invalid or expired code.");
      ctx.db.prepare("UPDATE relink_codes SET used_at = ? WHERE code = ?").run(ctx.clock.iso(), code);
      const owner = ctx.db.prepare("SELECT * FROM users WHERE id = ?").get(row.created_by) as UserRow;
      const label = typeof ctx.headers["x-device-label"] === "string" ? ctx.headers["x-device-label"] : null;
      const { token } = openSession(ctx.db, ctx.clock, owner.id, sessionDetailsOf(ctx, label ?? "Re-linked till"));
      return { token, user: publicUser(owner), store_id: row.store_id };
    },
  },
];
