// Admin till inspection: an account administrator opens one store's till read-only with their
// e-mail and a single-use 12-digit code, for a limited time. The till asks for the cloud's clock to
// learn whether the session still stands, and tells the cloud why it ended.
import { randomInt, randomUUID } from "node:crypto";
import type { Clock } from "../clock";
import type { CloudDatabase } from "../database";
import { refuse, textField, type Route } from "../routing";

const TILL_CODE_LENGTH = 12;
export const TILL_CODE_LIFETIME_MS = 15 * 60_000;
export const DEFAULT_INSPECTION_SECONDS = 3_600;
const INSPECTING_ROLES = new Set(["store_owner", "admin", "super_admin"]);
export const END_REASONS = new Set(["signed_out", "closed", "expired", "idle"]);

export interface AdminTillSessionRow {
  id: string;
  user_id: string;
  store_id: string;
  device_id: string | null;
  created_at: string;
  hard_expires_at: string;
  ended_at: string | null;
  end_reason: string | null;
}

export interface TillCodeOptions {
  /** The administrator the code is for: the store's first `store_owner` unless given. */
  userId?: string;
  /** How long the session opened with the code lasts. */
  sessionSeconds?: number;
  /** When the code itself stops being accepted. */
  expiresAt?: string;
}

/** A single-use code for opening `storeId`'s till; its administrator's e-mail comes with it. */
export function mintTillCode(db: CloudDatabase, clock: Clock, storeId: string, options: TillCodeOptions = {}) {
  const admin = db
    .prepare(
      `SELECT u.id, u.email, u.role FROM users u JOIN stores s ON s.account_id = u.account_id
        WHERE s.id = ? AND (u.id = ? OR (? IS NULL AND u.role = 'store_owner')) ORDER BY u.created_at LIMIT 1`,
    )
    .get(storeId, options.userId ?? null, options.userId ?? null) as { id: string; email: string; role: string } | undefined;
  if (!admin) throw new Error(`No administrator of store ${storeId} to make a till code for`);
  if (!INSPECTING_ROLES.has(admin.role)) throw new Error(`A ${admin.role} cannot inspect a till`);
  const code = Array.from({ length: TILL_CODE_LENGTH }, () => String(randomInt(10))).join("");
  const expiresAt = options.expiresAt ?? clock.iso(TILL_CODE_LIFETIME_MS);
  db.prepare("INSERT INTO till_codes (code, user_id, store_id, session_seconds, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?)").run(
    code,
    admin.id,
    storeId,
    options.sessionSeconds ?? DEFAULT_INSPECTION_SECONDS,
    clock.iso(),
    expiresAt,
  );
  return { code, email: admin.email, expires_at: expiresAt };
}

function liveSession(db: CloudDatabase, clock: Clock, sessionId: string | null): AdminTillSessionRow | null {
  if (!sessionId) return null;
  const row = db.prepare("SELECT * FROM admin_till_sessions WHERE id = ?").get(sessionId) as AdminTillSessionRow | undefined;
  return row && row.ended_at === null && Date.parse(row.hard_expires_at) > clock.now() ? row : null;
}

export const adminTillRoutes: Route[] = [
  {
    method: "POST",
    path: "/app/admin-till-session",
    auth: false,
    handler: (ctx) => {
      const email = textField(ctx.body, "email");
      const code = typeof ctx.body.code === "string" ? ctx.body.code : "";
      const storeId = textField(ctx.body, "store_id");
      // One answer for every refusal, so a caller learns nothing about which part was wrong.
      const refusal = () => refuse(422, "Invalid email or code.");
      if (!email || !code || !storeId) throw refusal();
      const row = ctx.db
        .prepare(
          `SELECT c.user_id, c.store_id, c.session_seconds, u.email, u.first_name, u.last_name, u.role
             FROM till_codes c JOIN users u ON u.id = c.user_id JOIN stores s ON s.id = c.store_id
            WHERE c.code = ? AND c.used_at IS NULL AND c.expires_at > ? AND s.deleted_at IS NULL AND s.account_id = u.account_id`,
        )
        .get(code, ctx.clock.iso()) as
        | { user_id: string; store_id: string; session_seconds: number; email: string; first_name: string | null; last_name: string | null; role: string }
        | undefined;
      if (!row || row.email.toLowerCase() !== email.toLowerCase() || row.store_id !== storeId || !INSPECTING_ROLES.has(row.role)) throw refusal();
      ctx.db.prepare("UPDATE till_codes SET used_at = ? WHERE code = ?").run(ctx.clock.iso(), code);
      const sessionId = randomUUID();
      ctx.db
        .prepare("INSERT INTO admin_till_sessions (id, user_id, store_id, device_id, created_at, hard_expires_at) VALUES (?, ?, ?, ?, ?, ?)")
        .run(sessionId, row.user_id, row.store_id, textField(ctx.body, "device_id"), ctx.clock.iso(), ctx.clock.iso(row.session_seconds * 1000));
      return {
        session_id: sessionId,
        expires_in: row.session_seconds,
        admin: { id: row.user_id, email: row.email, name: [row.first_name, row.last_name].filter(Boolean).join(" "), role: row.role },
      };
    },
  },
  {
    method: "POST",
    path: "/app/admin-till-session/server-time",
    auth: false,
    handler: (ctx) => {
      if (!liveSession(ctx.db, ctx.clock, textField(ctx.body, "session_id"))) throw refuse(404, "Session not found.");
      return { timestamp: ctx.clock.iso() };
    },
  },
  {
    method: "POST",
    path: "/app/admin-till-session/end",
    auth: false,
    handler: (ctx) => {
      const sessionId = textField(ctx.body, "session_id");
      const reason = textField(ctx.body, "reason");
      if (!reason || !END_REASONS.has(reason)) throw refuse(422, "The reason is not one the cloud knows.");
      const row = ctx.db.prepare("SELECT ended_at FROM admin_till_sessions WHERE id = ?").get(sessionId) as { ended_at: string | null } | undefined;
      if (!row) throw refuse(404, "Session not found.");
      // The first end stands: a beacon arriving after the till's own end call changes nothing.
      if (row.ended_at === null) {
        ctx.db.prepare("UPDATE admin_till_sessions SET ended_at = ?, end_reason = ? WHERE id = ?").run(ctx.clock.iso(), reason, sessionId);
      }
      return { success: true };
    },
  },
];
