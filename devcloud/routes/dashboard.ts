// The account's figures across its stores, and the e-mailed end-of-day summary (recorded, not sent).
import { listStores, type StoreRow } from "../accounts";
import type { Route } from "../routing";

/** A store that synced within this time counts as online. */
const ONLINE_WINDOW_MS = 15 * 60_000;

function moneyText(currency: string, amount: number): string {
  return `${currency} ${amount.toLocaleString("en-NG", { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
}

function salesText(store: StoreRow): string {
  return moneyText(store.currency, store.sales_total);
}

function statusOf(store: StoreRow, now: number): string | null {
  if (store.status) return store.status;
  if (!store.last_sync_at) return null;
  return now - Date.parse(store.last_sync_at) <= ONLINE_WINDOW_MS ? "online" : "offline";
}

export const dashboardRoutes: Route[] = [
  {
    method: "GET",
    path: "/dashboard/stats",
    auth: true,
    handler: (ctx) => {
      const account = ctx.db.prepare("SELECT sales_growth, customers_growth FROM accounts WHERE id = ?").get(ctx.caller.user.account_id) as {
        sales_growth: string;
        customers_growth: string;
      };
      const stores = listStores(ctx.db, ctx.caller.user.account_id);
      const sum = (pick: (store: StoreRow) => number) => stores.reduce((total, store) => total + pick(store), 0);
      const synced = stores.map((store) => store.last_sync_at).filter((at): at is string => at !== null).sort();
      return {
        stats: {
          total_sales: { value: sum((store) => store.sales_total), growth: account.sales_growth },
          stores_count: stores.length,
          last_sync: synced.at(-1) ?? "Never",
          inventory_value: { value: sum((store) => store.inventory_value) },
          customers: { value: sum((store) => store.customers_count), growth: account.customers_growth },
        },
        stores: stores.map((store) => ({
          id: store.id,
          name: store.name,
          status: statusOf(store, ctx.clock.now()),
          lastSync: store.last_sync_at,
          sales: salesText(store),
        })),
      };
    },
  },
  {
    // The home-screen widget's figures; the stand-in's sales figure stands for today's sales.
    method: "GET",
    path: "/dashboard/widget-snapshot",
    auth: true,
    handler: (ctx) => {
      const stores = listStores(ctx.db, ctx.caller.user.account_id);
      const sum = (pick: (store: StoreRow) => number) => stores.reduce((total, store) => total + pick(store), 0);
      return {
        fleet: {
          today_sales_formatted: moneyText(stores[0]?.currency ?? "NGN", sum((store) => store.sales_total)),
          low_stock_alerts: sum((store) => store.low_stock_count),
          expiring_items: sum((store) => store.expiring_count),
        },
        stores: stores.map((store) => ({
          id: store.id,
          name: store.name,
          today_sales_formatted: salesText(store),
          low_stock_alerts: store.low_stock_count,
          expiring_items: store.expiring_count,
        })),
      };
    },
  },
  {
    method: "POST",
    path: "/dashboard/send-summary",
    auth: true,
    handler: (ctx) => {
      const { user } = ctx.caller;
      ctx.db.prepare("INSERT INTO summaries (account_id, recipient, sent_at) VALUES (?, ?, ?)").run(user.account_id, user.email, ctx.clock.iso());
      return { success: true, message: `Daily summary sent to ${user.email}` };
    },
  },
];
