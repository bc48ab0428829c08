// The account's stores. Every answer stays within the caller's account.
import { EDITABLE_STORE_FIELDS, createStore, findStore, listStores, publicStore, slugOf } from "../accounts";
import { refuse, textField, type Route, type RouteContext } from "../routing";

const MANAGING_ROLES = new Set(["store_owner", "admin", "super_admin"]);

function requireManager(ctx: RouteContext): void {
  if (!MANAGING_ROLES.has(ctx.caller.user.role)) throw refuse(403, "You are not allowed to manage stores.");
}

function ownStore(ctx: RouteContext) {
  const store = findStore(ctx.db, ctx.caller.user.account_id, ctx.params.id);
  if (!store) throw refuse(404, "Store not found.");
  return store;
}

export const storeRoutes: Route[] = [
  {
    // Storefront addresses are shared by every account, so a slug is free only when no live store
    // anywhere holds it (the caller's own store, `ignore_id`, aside). The answer carries the slug
    // in the form the cloud stores it.
    method: "GET",
    path: "/stores/check-slug",
    auth: true,
    handler: (ctx) => {
      const typed = ctx.query.get("slug")?.trim();
      if (!typed) throw refuse(422, "The slug field is required.");
      const slug = slugOf(typed);
      const holder = ctx.db.prepare("SELECT id FROM stores WHERE slug = ? AND deleted_at IS NULL AND id IS NOT ?").get(slug, ctx.query.get("ignore_id"));
      return { available: holder === undefined, slug };
    },
  },
  {
    method: "GET",
    path: "/stores",
    auth: true,
    handler: (ctx) => listStores(ctx.db, ctx.caller.user.account_id).map(publicStore),
  },
  {
    method: "POST",
    path: "/stores",
    auth: true,
    handler: (ctx) => {
      requireManager(ctx);
      const name = textField(ctx.body, "name");
      if (!name) throw refuse(422, "The name field is required.");
      const store = createStore(ctx.db, ctx.clock, ctx.caller.user.account_id, {
        name,
        slug: textField(ctx.body, "slug") ?? slugOf(name),
        store_type: textField(ctx.body, "store_type") ?? undefined,
        email: textField(ctx.body, "email"),
        phone: textField(ctx.body, "phone"),
        address: textField(ctx.body, "address"),
        location: textField(ctx.body, "location"),
        currency: textField(ctx.body, "currency") ?? undefined,
      });
      return publicStore(store);
    },
  },
  {
    method: "PUT",
    path: "/stores/:id",
    auth: true,
    handler: (ctx) => {
      requireManager(ctx);
      const store = ownStore(ctx);
      const changes = EDITABLE_STORE_FIELDS.filter((field) => field in ctx.body);
      if (changes.includes("name") && !textField(ctx.body, "name")) throw refuse(422, "The name field is required.");
      for (const field of changes) {
        // The column names come from the fixed list above, never from the request.
        ctx.db.prepare(`UPDATE stores SET ${field} = ? WHERE id = ?`).run(textField(ctx.body, field), store.id);
      }
      ctx.db.prepare("UPDATE stores SET updated_at = ? WHERE id = ?").run(ctx.clock.iso(), store.id);
      return publicStore(ownStore(ctx));
    },
  },
  {
    method: "DELETE",
    path: "/stores/:id",
    auth: true,
    handler: (ctx) => {
      if (ctx.caller.user.role !== "store_owner") throw refuse(403, "Only the store owner can delete a store.");
      const store = ownStore(ctx);
      ctx.db.prepare("UPDATE stores SET deleted_at = ?, updated_at = ? WHERE id = ?").run(ctx.clock.iso(), ctx.clock.iso(), store.id);
      return { success: true, message: "Store deleted" };
    },
  },
];
