// Accounts' secrets and tokens. Passwords are kept as scrypt hashes and tokens as SHA-256 hashes,
// so the database file holds neither in the clear.
import { createHash, randomBytes, randomUUID, scryptSync, timingSafeEqual } from "node:crypto";
import type { Clock } from "./clock";
import type { CloudDatabase } from "./database";
import { UNAUTHENTICATED, type Caller, type RouteContext, type UserRow } from "./routing";

/** How long a token is accepted after it was issued. */
export const TOKEN_LIFETIME_MS = 30 * 24 * 3_600_000;
/** How long a refreshed token's predecessor stays valid, for requests already on their way. */
export const REFRESH_GRACE_MS = 60_000;

export function hashPassword(password: string): string {
  const salt = randomBytes(16);
  return `scrypt$${salt.toString("hex")}$${scryptSync(password, salt, 32).toString("hex")}`;
}

export function passwordMatches(password: string, stored: string): boolean {
  const [scheme, saltHex, hashHex] = stored.split("$");
  if (scheme !== "scrypt" || !saltHex || !hashHex) return false;
  const expected = Buffer.from(hashHex, "hex");
  const actual = scryptSync(password, Buffer.from(saltHex, "hex"), expected.length);
  return timingSafeEqual(actual, expected);
}

const tokenHash = (token: string) => createHash("sha256").update(token).digest("hex");

export interface SessionDetails {
  name?: string | null;
  userAgent?: string | null;
  deviceId?: string | null;
  ip?: string | null;
}

/** Issues a new token on an existing session. */
export function issueToken(db: CloudDatabase, clock: Clock, sessionId: string, issuedAt = clock.now(), lifetimeMs = TOKEN_LIFETIME_MS): string {
  const token = randomBytes(30).toString("base64url");
  db.prepare("INSERT INTO tokens (hash, session_id, issued_at, expires_at) VALUES (?, ?, ?, ?)").run(
    tokenHash(token),
    sessionId,
    new Date(issuedAt).toISOString(),
    new Date(issuedAt + lifetimeMs).toISOString(),
  );
  return token;
}

/** Opens a session for `userId` (one signed-in device) and answers its first token. */
export function openSession(db: CloudDatabase, clock: Clock, userId: string, details: SessionDetails, issuedAt?: number, lifetimeMs?: number) {
  const sessionId = randomUUID();
  const now = clock.iso();
  db.prepare(
    "INSERT INTO sessions (id, user_id, name, user_agent, device_id, ip_address, created_at, last_used_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
  ).run(sessionId, userId, details.name ?? null, details.userAgent ?? null, details.deviceId ?? null, details.ip ?? null, now, now);
  return { sessionId, token: issueToken(db, clock, sessionId, issuedAt, lifetimeMs) };
}

/** The details of the device a request comes from, for a new session. */
export function sessionDetailsOf(ctx: RouteContext, name: string | null): SessionDetails {
  const header = (key: string) => {
    const value = ctx.headers[key];
    return typeof value === "string" && value !== "" ? value : null;
  };
  const bodyDevice = typeof ctx.body.device_id === "string" && ctx.body.device_id !== "" ? ctx.body.device_id : null;
  return { name, userAgent: header("user-agent"), deviceId: bodyDevice ?? header("x-device-id"), ip: ctx.ip };
}

/** The caller of a bearer token that is live and whose session is not revoked, else null. */
export function findCaller(db: CloudDatabase, clock: Clock, authorization: string | undefined): Caller | null {
  const match = /^Bearer\s+(\S+)$/i.exec(authorization ?? "");
  if (!match) return null;
  const hash = tokenHash(match[1]);
  const row = db
    .prepare(
      `SELECT t.session_id, t.expires_at, s.user_id FROM tokens t JOIN sessions s ON s.id = t.session_id
        WHERE t.hash = ? AND s.revoked_at IS NULL`,
    )
    .get(hash) as { session_id: string; expires_at: string; user_id: string } | undefined;
  if (!row || Date.parse(row.expires_at) <= clock.now()) return null;
  const user = db.prepare("SELECT * FROM users WHERE id = ?").get(row.user_id) as UserRow | undefined;
  if (!user) return null;
  db.prepare("UPDATE sessions SET last_used_at = ? WHERE id = ?").run(clock.iso(), row.session_id);
  return { user, sessionId: row.session_id, tokenHash: hash };
}

export function requireCaller(caller: Caller | null): Caller {
  if (!caller) throw UNAUTHENTICATED();
  return caller;
}

/** Replaces the caller's token: a new one on the same session, the old one ending in 60 s. */
export function refreshToken(db: CloudDatabase, clock: Clock, caller: Caller): string {
  const graceEnd = clock.iso(REFRESH_GRACE_MS);
  db.prepare("UPDATE tokens SET expires_at = ? WHERE hash = ? AND expires_at > ?").run(graceEnd, caller.tokenHash, graceEnd);
  return issueToken(db, clock, caller.sessionId);
}

/** Ends a session: its tokens stop working at once. */
export function revokeSession(db: CloudDatabase, clock: Clock, sessionId: string): void {
  db.prepare("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL").run(clock.iso(), sessionId);
  db.prepare("DELETE FROM tokens WHERE session_id = ?").run(sessionId);
}

/** The user as the cloud shows it to the user's own devices. */
export function publicUser(user: UserRow) {
  return {
    id: user.id,
    name: [user.first_name, user.last_name].filter(Boolean).join(" "),
    first_name: user.first_name,
    last_name: user.last_name,
    username: user.username,
    email: user.email,
    phone: user.phone,
    // A person the account has given no role yet comes without one.
    ...(user.role ? { role: user.role } : {}),
    store_id: user.store_id,
    deletion_requested_at: user.deletion_requested_at ?? null,
    deletion_reason: user.deletion_reason ?? null,
  };
}
