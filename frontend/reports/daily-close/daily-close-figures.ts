/**
 * One local day's takings for the end-of-day count: sales by method and payment account, refunds
 * taken off the method (and the split shares) the sale was paid by, the cash that should be in
 * the drawer, and the day's profit estimate. Pure arithmetic over `getDailyCloseData`.
 */
import type { DailyCloseData, DailyCloseItem, DailyCloseReturnItem } from "@/pos/sale-reads";

export const DAILY_CLOSE_PROFIT_LABEL = "Profit before expenses (Est.)";
export const DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL = "Profit after expenses (Est.)";
const UNCATEGORIZED = "uncategorized";

type Method = "cash" | "card" | "transfer" | "credit" | "other";
export interface AccountTotal {
  name: string;
  total: number;
}
export interface DailyCloseTotals {
  cash: number;
  card: number;
  transfer: number;
  credit: number;
  other: number;
  total: number;
  refunds: number;
  cardAccounts: Map<string, AccountTotal>;
  transferAccounts: Map<string, AccountTotal>;
}

export interface DailyCloseAggregate {
  totals: DailyCloseTotals;
  grossSales: number;
  cashSales: number;
  cashRefunds: number;
  tax: number;
  costOfGoods: number;
  resellerPayouts: number;
  spotSourcingPayouts: number;
}

interface Split {
  method?: unknown;
  amount?: unknown;
  accountId?: unknown;
}
interface PaymentDetails {
  splits?: Split[];
  accountId?: unknown;
  spot_sourcing?: { payment_source?: unknown; unit_cost?: unknown; quantity?: unknown }[];
}

const num = (value: unknown) => Number(value) || 0;

/** The sale's payment details; unreadable text is logged and read as none. */
export function parsePaymentDetails(text: unknown): PaymentDetails {
  if (typeof text !== "string" || text.trim() === "") return {};
  try {
    const parsed: unknown = JSON.parse(text);
    return parsed && typeof parsed === "object" ? (parsed as PaymentDetails) : {};
  } catch (error) {
    console.error("Unreadable payment details on a sale; counted as a single payment without account", error);
    return {};
  }
}

function methodOf(value: unknown): Method {
  const method = String(value ?? "").toLowerCase();
  if (method === "mobile") return "transfer";
  return method === "cash" || method === "card" || method === "transfer" || method === "credit" ? method : "other";
}

const accountIdOf = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);

export function aggregateDailyClose(day: DailyCloseData, accountNames: ReadonlyMap<string, string>): DailyCloseAggregate {
  const totals: DailyCloseTotals = { cash: 0, card: 0, transfer: 0, credit: 0, other: 0, total: 0, refunds: 0, cardAccounts: new Map(), transferAccounts: new Map() };

  const addToAccount = (method: Method, accountId: string | null, amount: number) => {
    if (method !== "card" && method !== "transfer") return;
    const accounts = method === "card" ? totals.cardAccounts : totals.transferAccounts;
    const key = accountId ?? UNCATEGORIZED;
    let entry = accounts.get(key);
    if (!entry) {
      const name = accountId === null ? (method === "card" ? "Uncategorized Card" : "Uncategorized Transfer") : (accountNames.get(accountId) ?? "Unknown Account");
      entry = { name, total: 0 };
      accounts.set(key, entry);
    }
    entry.total += amount;
  };
  const book = (method: Method, accountId: string | null, amount: number) => {
    totals[method] += amount;
    addToAccount(method, accountId, amount);
  };

  let spotSourcingPayouts = 0;
  let resellerPayouts = 0;
  let saleTax = 0;
  const salesById = new Map(day.salesToday.map((sale) => [sale.id, sale]));
  const detailsOf = new Map<string, PaymentDetails>();
  const details = (id: string, text: unknown) => {
    if (!detailsOf.has(id)) detailsOf.set(id, parsePaymentDetails(text));
    return detailsOf.get(id)!;
  };

  for (const sale of day.salesToday) {
    const amount = num(sale.total_amount);
    const paid = details(sale.id, sale.payment_details);
    const rawMethod = String(sale.payment_method ?? "").toLowerCase();
    totals.total += amount;
    saleTax += num(sale.tax_amount);
    if (rawMethod === "mixed" && Array.isArray(paid.splits)) {
      for (const split of paid.splits) book(methodOf(split.method), accountIdOf(split.accountId), num(split.amount));
    } else {
      book(methodOf(rawMethod), accountIdOf(paid.accountId), amount);
    }
    for (const entry of Array.isArray(paid.spot_sourcing) ? paid.spot_sourcing : []) {
      if (entry.payment_source === "cash_drawer" || entry.payment_source === "till_drawer") {
        spotSourcingPayouts += num(entry.unit_cost) * (entry.quantity === undefined || entry.quantity === null ? 1 : num(entry.quantity));
      }
    }
    if (sale.is_reseller_sale && sale.reseller_commission_redeemed) {
      resellerPayouts += Math.max(0, num(sale.reseller_commission_redeemed_amount) - num(sale.reseller_commission_owed_back));
    }
  }
  const grossSales = totals.total;
  const cashSales = totals.cash;

  let refundedTax = 0;
  for (const refund of day.returnsToday) {
    const refunded = num(refund.total_refunded);
    totals.total -= refunded;
    totals.refunds += refunded;
    const sold = salesById.get(refund.sale_id);
    if (sold && num(sold.total_amount) !== 0) refundedTax += (refunded * num(sold.tax_amount)) / num(sold.total_amount);
    const paid = details(refund.sale_id, refund.payment_details);
    const rawMethod = String(refund.payment_method ?? "").toLowerCase();
    if (rawMethod === "mixed") {
      const splits = (Array.isArray(paid.splits) ? paid.splits : []).filter((split) => num(split.amount) > 0);
      const sum = splits.reduce((total, split) => total + num(split.amount), 0);
      if (sum > 0) for (const split of splits) book(methodOf(split.method), accountIdOf(split.accountId), -(num(split.amount) / sum) * refunded);
      else book("other", null, -refunded);
    } else {
      book(methodOf(rawMethod), accountIdOf(paid.accountId), -refunded);
    }
  }

  const lineCost = (line: DailyCloseItem | DailyCloseReturnItem) => num(line.cost_price ?? line.cost) * num(line.quantity);
  const costOfGoods = day.itemsToday.reduce((sum, line) => sum + lineCost(line), 0) - day.returnItemsToday.reduce((sum, line) => sum + lineCost(line), 0);

  return {
    totals,
    grossSales,
    cashSales,
    cashRefunds: cashSales - totals.cash,
    tax: saleTax - refundedTax,
    costOfGoods,
    resellerPayouts,
    spotSourcingPayouts,
  };
}

export interface BreakdownLine {
  label: string;
  amount: number;
  href?: string;
}
export interface Breakdown {
  lines: BreakdownLine[];
  total: number;
}

const breakdown = (lines: BreakdownLine[]): Breakdown => ({ lines, total: lines.reduce((sum, line) => sum + line.amount, 0) });
export const dayExpensesLink = (reportDate: string) => `/expenses?from=${reportDate}&to=${reportDate}`;

export function buildNetCashBreakdown(input: { cashSales: number; cashRefunds: number; cashExpenses: number; spotSourcingPayouts?: number; reportDate: string }): Breakdown {
  const lines: BreakdownLine[] = [
    { label: "Cash taken in sales", amount: input.cashSales },
    { label: "Cash refunded on returns", amount: -input.cashRefunds },
    { label: "Cash expenses paid out", amount: -input.cashExpenses, href: dayExpensesLink(input.reportDate) },
  ];
  const spot = input.spotSourcingPayouts ?? 0;
  if (spot > 0) lines.push({ label: "Spot-sourced stock purchased", amount: -spot });
  return breakdown(lines);
}

export function buildProfitBreakdown(input: { grossSales: number; refunds: number; tax: number; costOfGoods: number; resellerPayouts: number }): Breakdown {
  const lines: BreakdownLine[] = [
    { label: "Sales", amount: input.grossSales },
    { label: "Refunds", amount: -input.refunds },
    { label: "VAT / tax collected (not yours to keep)", amount: -input.tax },
    { label: "Cost of goods sold, minus returned stock", amount: -input.costOfGoods },
  ];
  if (input.resellerPayouts !== 0) lines.push({ label: "Reseller commission paid out", amount: -input.resellerPayouts });
  return breakdown(lines);
}

export function buildProfitAfterExpensesBreakdown(input: { profitBreakdown: Breakdown; dayExpenses: number; reportDate: string }): Breakdown {
  return breakdown([...input.profitBreakdown.lines, { label: "Expenses for this day", amount: -input.dayExpenses, href: dayExpensesLink(input.reportDate) }]);
}

export interface TopProduct {
  name: string;
  quantity: number;
  revenue: number;
}

/** The day's five best sellers by quantity. */
export function topProducts(items: readonly DailyCloseItem[]): TopProduct[] {
  const byProduct = new Map<string, TopProduct>();
  for (const line of items) {
    const entry = byProduct.get(line.product_id) ?? { name: line.product_name || "Unknown", quantity: 0, revenue: 0 };
    entry.quantity += num(line.quantity);
    entry.revenue += num(line.total_price);
    byProduct.set(line.product_id, entry);
  }
  return [...byProduct.values()].sort((a, b) => b.quantity - a.quantity).slice(0, 5);
}
