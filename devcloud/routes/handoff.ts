// Support hand-over: the web application gives a support agent a single-use code that opens a
// store user's session on a till; the till trades it for a token and the user's record.
import { randomBytes } from "node:crypto";
import { openSession, publicUser, sessionDetailsOf } from "../auth";
import type { Clock } from "../clock";
import type { CloudDatabase } from "../database";
import { refuse, textField, type Route, type UserRow } from "../routing";

export const HANDOFF_CODE_LIFETIME_MS = 5 * 60_000;

export function mintHandoffCode(db: CloudDatabase, clock: Clock, userId: string, options: { expiresAt?: string } = {}) {
  if (!db.prepare("SELECT 1 FROM users WHERE id = ?").get(userId)) throw new Error(`No user ${userId} to hand over`);
  const code = randomBytes(24).toString("base64url");
  const expiresAt = options.expiresAt ?? clock.iso(HANDOFF_CODE_LIFETIME_MS);
  db.prepare("INSERT INTO handoff_codes (code, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)").run(code, userId, clock.iso(), expiresAt);
  return { code, expires_at: expiresAt };
}

export const handoffRoutes: Route[] = [
  {
    method: "POST",
    path: "/auth/handoff/consume",
    auth: false,
    handler: (ctx) => {
      const code = textField(ctx.body, "code");
      const row = code
        ? (ctx.db.prepare("SELECT user_id FROM handoff_codes WHERE code = ? AND used_at IS NULL AND expires_at > ?").get(code, ctx.clock.iso()) as
            | { user_id: string }
            | undefined)
        : undefined;
      if (!row) throw refuse(422, "Invalid or expired handoff code.");
      ctx.db.prepare("UPDATE handoff_codes SET used_at = ? WHERE code = ?").run(ctx.clock.iso(), code);
      const user = ctx.db.prepare("SELECT * FROM users WHERE id = ?").get(row.user_id) as UserRow;
      const { token } = openSession(ctx.db, ctx.clock, user.id, sessionDetailsOf(ctx, "Support hand-over"));
      return { token, user: publicUser(user) };
    },
  },
];
