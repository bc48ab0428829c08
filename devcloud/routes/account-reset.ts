// The account's destructive requests: clearing kinds of synced data, and asking for (or
// withdrawing) the account's deletion. Each asks for the caller's password again.
import { passwordMatches } from "../auth";
import { refuse, type RouteContext, type Route } from "../routing";
import { nextRecordStamp } from "../sync-records";

/** The roles that may clear the account's cloud data. */
const RESET_ROLES = new Set(["admin", "store_owner", "super_admin"]);

/** The synced tables each reset kind clears. */
const RESET_TABLES: Record<string, readonly string[]> = {
  sales: ["sales", "sale_items", "sale_item_batches", "sale_services", "returns", "return_items", "return_services"],
  logs: ["audit_logs"],
  inventories: ["products", "stock_batches", "stock_movements"],
  customers: ["customers", "customer_payments", "loyalty_transactions"],
  stores: ["stores"],
};

function checkPassword(ctx: RouteContext): void {
  const password = typeof ctx.body.password === "string" ? ctx.body.password : "";
  if (!password.trim()) throw refuse(422, "The password field is required.");
  if (!passwordMatches(password, ctx.caller.user.password_hash)) throw refuse(422, "The provided password is incorrect.");
}

function clearTables(ctx: RouteContext, tables: readonly string[]): void {
  const accountId = ctx.caller.user.account_id;
  for (const table of tables) {
    ctx.db.prepare("DELETE FROM sync_records WHERE account_id = ? AND table_name = ?").run(accountId, table);
    ctx.db.prepare("DELETE FROM sync_record_writers WHERE account_id = ? AND table_name = ?").run(accountId, table);
  }
}

/** Signs every other session of the account out: its devices must link again. */
function revokeOtherSessions(ctx: RouteContext): void {
  ctx.db
    .prepare(
      `UPDATE sessions SET revoked_at = ? WHERE revoked_at IS NULL AND id <> ?
          AND user_id IN (SELECT id FROM users WHERE account_id = ?)`,
    )
    .run(ctx.clock.iso(), ctx.caller.sessionId, ctx.caller.user.account_id);
}

export const accountResetRoutes: Route[] = [
  {
    method: "POST",
    path: "/dashboard/reset",
    auth: true,
    handler: (ctx) => {
      const type = typeof ctx.body.type === "string" ? ctx.body.type : "";
      const kinds = type === "all" ? Object.keys(RESET_TABLES) : RESET_TABLES[type] ? [type] : [];
      if (kinds.length === 0) throw refuse(422, "The selected type is invalid.");
      if (!RESET_ROLES.has(ctx.caller.user.role)) throw refuse(403, "Only the store owner can reset cloud data.");
      checkPassword(ctx);
      for (const kind of kinds) clearTables(ctx, RESET_TABLES[kind]);
      if (kinds.includes("stores")) revokeOtherSessions(ctx);
      ctx.db
        .prepare("INSERT INTO data_resets (account_id, user_id, type, reset_at) VALUES (?, ?, ?, ?)")
        .run(ctx.caller.user.account_id, ctx.caller.user.id, type, ctx.clock.iso());
      return { success: true, message: "Data reset successfully." };
    },
  },
  {
    method: "POST",
    path: "/profile/request-deletion",
    auth: true,
    handler: (ctx) => {
      const reason = typeof ctx.body.reason === "string" ? ctx.body.reason.trim() : "";
      if (!reason) throw refuse(422, "The reason field is required.");
      checkPassword(ctx);
      ctx.db
        .prepare("UPDATE users SET deletion_requested_at = ?, deletion_reason = ?, updated_at = ? WHERE id = ?")
        .run(ctx.clock.iso(), reason.slice(0, 2000), nextRecordStamp(ctx.db, ctx.clock), ctx.caller.user.id);
      return { success: true, message: "Account deletion requested." };
    },
  },
  {
    method: "POST",
    path: "/profile/cancel-deletion",
    auth: true,
    handler: (ctx) => {
      const pending = ctx.db.prepare("SELECT deletion_requested_at FROM users WHERE id = ?").get(ctx.caller.user.id) as { deletion_requested_at: string | null };
      if (!pending.deletion_requested_at) throw refuse(422, "There is no deletion request to cancel.");
      ctx.db
        .prepare("UPDATE users SET deletion_requested_at = NULL, deletion_reason = NULL, updated_at = ? WHERE id = ?")
        .run(nextRecordStamp(ctx.db, ctx.clock), ctx.caller.user.id);
      return { success: true, message: "Account deletion request cancelled." };
    },
  },
];
