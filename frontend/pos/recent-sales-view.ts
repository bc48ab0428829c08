/**
 * What the history tab makes of the recent-sales rows: today's figures, the filters, and the
 * groups by day. Pure functions over the rows, so the tab only wires them to its controls.
 */
import { calculateAvgBasket, calculateNetSaleAmount } from "@/foundation/money";
import { genericFuzzySearch } from "@/foundation/search/generic";
import { deriveSaleStockOwedStatus, type SaleStockOwedStatus } from "@/stock";
import type { RecentSale } from "./sale-reads";

export interface TodayFigures {
  sales: number;
  transactions: number;
  refunds: number;
  avgBasket: number;
}

export function todayFigures(sales: readonly RecentSale[]): TodayFigures {
  return {
    sales: sales.reduce((sum, sale) => sum + calculateNetSaleAmount(sale.total_amount, sale.total_refunded), 0),
    transactions: sales.length,
    refunds: sales.filter((sale) => Number(sale.total_refunded) > 0 || sale.payment_status === "refunded").length,
    avgBasket: calculateAvgBasket(sales.map((sale) => ({ totalAmount: sale.total_amount, totalRefunded: sale.total_refunded }))),
  };
}

export type PaymentFilter = "all" | "cash" | "card" | "transfer";
export type SaleTypeFilter = "all" | "reseller" | "store";
export type StockFilter = "all" | "owed" | "open" | "partial" | "settled";

export interface RecentSalesFilters {
  search: string;
  payment: PaymentFilter;
  saleType: SaleTypeFilter;
  stock: StockFilter;
}

export function saleOwedStatus(sale: Pick<RecentSale, "stock_originally_owed" | "stock_settled">): SaleStockOwedStatus {
  return deriveSaleStockOwedStatus(Number(sale.stock_originally_owed) || 0, Number(sale.stock_settled) || 0);
}

const isResellerSale = (sale: RecentSale) => Number(sale.is_reseller_sale) === 1;

function matchesSaleType(sale: RecentSale, filter: SaleTypeFilter): boolean {
  if (filter === "all") return true;
  if (!isResellerSale(sale)) return false;
  return filter === "store" ? sale.markup_type === "store" : sale.markup_type !== "store";
}

function matchesStock(sale: RecentSale, filter: StockFilter): boolean {
  if (filter === "all") return true;
  const status = saleOwedStatus(sale);
  return filter === "owed" ? status !== "none" : status === filter;
}

interface SearchableSale {
  sale: RecentSale;
  customer: string;
  transaction_number: string;
  items: string;
}

/** The rows the filters leave, in their order (the search ranks its matches). */
export function filterRecentSales(sales: readonly RecentSale[], filters: RecentSalesFilters): RecentSale[] {
  const kept = sales.filter(
    (sale) =>
      (filters.payment === "all" || (sale.payment_method ?? "").toLowerCase() === filters.payment) &&
      matchesSaleType(sale, filters.saleType) &&
      matchesStock(sale, filters.stock),
  );
  if (!filters.search.trim()) return kept;
  const searchable: SearchableSale[] = kept.map((sale) => ({
    sale,
    customer: sale.customer_name || "Walk-in",
    transaction_number: sale.transaction_number,
    items: (sale.item_names ?? "").split("||").join(" "),
  }));
  return genericFuzzySearch(filters.search, searchable, ["customer", "transaction_number", "items"]).results.map((entry) => entry.sale);
}

export type SaleGroupLabel = "TODAY" | "YESTERDAY" | "THIS WEEK" | "OLDER";
export const WEEK_MS = 604_800_000;

function localDayStart(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

export function saleGroupOf(createdAt: string | null | undefined, now: Date): SaleGroupLabel {
  const time = createdAt ? new Date(createdAt).getTime() : Number.NaN;
  if (Number.isNaN(time)) return "OLDER";
  const today = localDayStart(now);
  if (time >= today) return "TODAY";
  const yesterday = localDayStart(new Date(today - 1));
  if (time >= yesterday) return "YESTERDAY";
  return now.getTime() - time <= WEEK_MS ? "THIS WEEK" : "OLDER";
}

export type SaleListEntry = { kind: "heading"; label: SaleGroupLabel } | { kind: "sale"; sale: RecentSale };

const GROUP_ORDER: readonly SaleGroupLabel[] = ["TODAY", "YESTERDAY", "THIS WEEK", "OLDER"];

/** The list as it is drawn: a heading for each group that has sales, then its sales in order. */
export function groupRecentSales(sales: readonly RecentSale[], now: Date): SaleListEntry[] {
  const groups = new Map<SaleGroupLabel, RecentSale[]>(GROUP_ORDER.map((label) => [label, []]));
  for (const sale of sales) groups.get(saleGroupOf(sale.created_at ?? sale.transaction_date, now))!.push(sale);
  return GROUP_ORDER.flatMap((label) => {
    const members = groups.get(label)!;
    return members.length === 0 ? [] : [{ kind: "heading", label } as const, ...members.map((sale) => ({ kind: "sale", sale }) as const)];
  });
}

/** The status badge text of a sale. */
export function saleStatusLabel(status: string | null | undefined): string {
  switch (status ?? "completed") {
    case "completed":
      return "Completed";
    case "refunded":
      return "Refunded";
    case "resumed_hold":
      return "Resumed hold";
    case "partially_refunded":
      return "Partially refunded";
    case "partial":
      return "Partially paid";
    case "pending":
      return "Pending";
    default:
      return String(status);
  }
}
