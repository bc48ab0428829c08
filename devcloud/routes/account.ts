// Sign-in, registration, token refresh and the signed-in user's own profile.
import { createAccount } from "../accounts";
import { openSession, passwordMatches, publicUser, refreshToken, sessionDetailsOf } from "../auth";
import { publicStore } from "../accounts";
import { refuse, textField, type Route, type UserRow } from "../routing";
import { nextRecordStamp } from "../sync-records";

const MIN_PASSWORD_LENGTH = 8;

const sessionName = (body: Record<string, unknown>) => textField(body, "device_name") ?? "Client App";

export const accountRoutes: Route[] = [
  {
    // The account's contact at the cloud service; an account without one gets an empty answer.
    method: "GET",
    path: "/account-manager",
    auth: true,
    handler: (ctx) => {
      const manager = ctx.db
        .prepare("SELECT manager_name AS name, manager_email AS email, manager_phone AS phone FROM accounts WHERE id = ?")
        .get(ctx.caller.user.account_id) as { name: string | null; email: string | null; phone: string | null } | undefined;
      return manager?.name || manager?.email ? manager : {};
    },
  },
  {
    method: "POST",
    path: "/login",
    auth: false,
    handler: (ctx) => {
      const email = textField(ctx.body, "email")?.toLowerCase();
      const password = typeof ctx.body.password === "string" ? ctx.body.password : "";
      if (!email || !password) throw refuse(422, "The email and password fields are required.");
      const user = ctx.db.prepare("SELECT * FROM users WHERE email = ?").get(email) as UserRow | undefined;
      if (!user || !passwordMatches(password, user.password_hash)) throw refuse(422, "The provided credentials are incorrect.");
      const { token } = openSession(ctx.db, ctx.clock, user.id, sessionDetailsOf(ctx, sessionName(ctx.body)));
      return { token, user: publicUser(user) };
    },
  },
  {
    method: "POST",
    path: "/register",
    auth: false,
    handler: (ctx) => {
      const fields = {
        email: textField(ctx.body, "email")?.toLowerCase() ?? null,
        first_name: textField(ctx.body, "first_name"),
        last_name: textField(ctx.body, "last_name"),
        username: textField(ctx.body, "username")?.toLowerCase() ?? null,
        store_name: textField(ctx.body, "store_name"),
      };
      const missing = Object.entries(fields).filter(([, value]) => value === null).map(([name]) => name);
      if (missing.length > 0) throw refuse(422, `The ${missing[0].replace("_", " ")} field is required.`);
      const password = typeof ctx.body.password === "string" ? ctx.body.password : "";
      if (password.length < MIN_PASSWORD_LENGTH) throw refuse(422, "The password must be at least 8 characters.");
      const { user, store } = createAccount(ctx.db, ctx.clock, {
        email: fields.email!,
        password,
        first_name: fields.first_name,
        last_name: fields.last_name,
        username: fields.username,
        phone: textField(ctx.body, "phone"),
        store_name: fields.store_name!,
        store_type: textField(ctx.body, "store_type") ?? undefined,
      });
      const { token } = openSession(ctx.db, ctx.clock, user.id, sessionDetailsOf(ctx, sessionName(ctx.body)));
      return { token, user: publicUser(user), store: publicStore(store) };
    },
  },
  {
    method: "POST",
    path: "/refresh",
    auth: true,
    handler: (ctx) => ({ token: refreshToken(ctx.db, ctx.clock, ctx.caller) }),
  },
  {
    method: "GET",
    path: "/user",
    auth: true,
    handler: (ctx) => publicUser(ctx.caller.user),
  },
  {
    method: "POST",
    path: "/profile/update",
    auth: true,
    handler: (ctx) => {
      const firstName = textField(ctx.body, "first_name");
      const lastName = textField(ctx.body, "last_name");
      if (!firstName) throw refuse(422, "The first name field is required.");
      const phone = textField(ctx.body, "phone");
      ctx.db
        .prepare("UPDATE users SET first_name = ?, last_name = ?, phone = ?, updated_at = ? WHERE id = ?")
        .run(firstName, lastName, phone, nextRecordStamp(ctx.db, ctx.clock), ctx.caller.user.id);
      const user = ctx.db.prepare("SELECT * FROM users WHERE id = ?").get(ctx.caller.user.id) as UserRow;
      return { success: true, message: "Profile updated successfully", user: publicUser(user) };
    },
  },
];
