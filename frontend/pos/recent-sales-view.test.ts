import { describe, expect, it } from "vitest";
import { filterRecentSales, groupRecentSales, saleGroupOf, todayFigures, type RecentSalesFilters } from "./recent-sales-view";
import type { RecentSale } from "./sale-reads";
import { recentSalesCashierFilter } from "./use-sale-queries";

const NOW = new Date("2026-06-15T12:00:00.000Z");
const HOUR = 3_600_000;
const ago = (hours: number) => new Date(NOW.getTime() - hours * HOUR).toISOString();

let counter = 0;
const sale = (fields: Partial<RecentSale> = {}): RecentSale =>
  ({
    id: `s${++counter}`,
    transaction_number: `TXN-${counter}`,
    customer_name: null,
    payment_method: "cash",
    payment_status: "completed",
    total_amount: 1000,
    total_refunded: 0,
    item_names: null,
    is_reseller_sale: 0,
    markup_type: "reseller",
    stock_originally_owed: 0,
    stock_settled: 0,
    created_at: NOW.toISOString(),
    ...fields,
  }) as RecentSale;

const ALL: RecentSalesFilters = { search: "", payment: "all", saleType: "all", stock: "all" };

describe("the recent-sales list", () => {
  it.each([
    ["an hour ago", ago(1), "TODAY"],
    ["just before local midnight", "2026-06-14T22:59:59.999Z", "YESTERDAY"],
    ["6 days and 23 hours ago", ago(6 * 24 + 23), "THIS WEEK"],
    ["7 days and 1 hour ago", ago(7 * 24 + 1), "OLDER"],
    ["without a date", null, "OLDER"],
  ])("puts a sale made %s under its day group", (_case, createdAt, group) => {
    expect(saleGroupOf(createdAt, NOW)).toBe(group);
  });

  it("gives headings only to groups with sales, in day order", () => {
    const entries = groupRecentSales([sale({ created_at: ago(200) }), sale({ created_at: ago(1) })], NOW);
    expect(entries.map((entry) => (entry.kind === "heading" ? entry.label : entry.sale.created_at))).toEqual([
      "TODAY",
      ago(1),
      "OLDER",
      ago(200),
    ]);
  });

  it("filters by method without regard to case, by sale type and by owed stock, and searches names, numbers and items", () => {
    const card = sale({ payment_method: "CARD" });
    const reseller = sale({ is_reseller_sale: 1, markup_type: "reseller" });
    const store = sale({ is_reseller_sale: 1, markup_type: "store" });
    const open = sale({ stock_originally_owed: 2, stock_settled: 0 });
    const settled = sale({ stock_originally_owed: 2, stock_settled: 2, customer_name: "Ada Obi", item_names: "zinc||Consultation" });
    const all = [card, reseller, store, open, settled];
    expect(filterRecentSales(all, { ...ALL, payment: "card" })).toEqual([card]);
    expect(filterRecentSales(all, { ...ALL, saleType: "reseller" })).toEqual([reseller]);
    expect(filterRecentSales(all, { ...ALL, saleType: "store" })).toEqual([store]);
    expect(filterRecentSales(all, { ...ALL, stock: "owed" })).toEqual([open, settled]);
    expect(filterRecentSales(all, { ...ALL, stock: "settled" })).toEqual([settled]);
    expect(filterRecentSales(all, { ...ALL, search: "zinc consultation" })).toEqual([settled]);
    expect(filterRecentSales(all, { ...ALL, search: "walk-in" })).toHaveLength(4);
    expect(filterRecentSales(all, { ...ALL, search: card.transaction_number })).toEqual([card]);
  });

  it("counts today's net takings, refunds by amount or status, and the average basket", () => {
    const figures = todayFigures([
      sale({ total_amount: 1000, total_refunded: 400 }),
      sale({ total_amount: 500, payment_status: "refunded", total_refunded: 0 }),
      sale({ total_amount: 300 }),
    ]);
    expect(figures).toEqual({ sales: 1400, transactions: 3, refunds: 2, avgBasket: 1400 / 3 });
  });

  it.each([
    ["a cashier without the activity log", { id: "u1", role: "cashier" }, "u1"],
    ["a manager without it", { id: "u2", role: "manager" }, "u2"],
    ["an admin", { id: "u3", role: "admin" }, null],
    ["the owner", { id: "u4", role: "store_owner" }, null],
  ])("lists only the user's own sales for %s", (_case, user, cashier) => {
    expect(recentSalesCashierFilter(user as never, null)).toBe(cashier);
  });
});
