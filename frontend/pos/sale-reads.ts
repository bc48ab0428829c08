/**
 * The read side of sales: the lists and details of the till's history, the daily close, the
 * prescriptions page and the dashboards. The list and day reads cover the active store when one is
 * set; the look-ups by sale or prescription id do not. Every value is bound, never spliced.
 */
import { query, type Row, type SqlParam } from "@/data/db";
import { logDataError } from "@/data/log";
import { activeStoreFilter } from "@/data/services/scope";
import { getSaleServices, type SaleServiceLine } from "@/catalog/services";
import { localDayBounds } from "@/foundation/format/dates";
import {
  BACKORDER_REFERENCE_TYPE,
  BACKORDER_SETTLEMENT_REFERENCE_TYPE,
  getSaleStockReconciliation,
  type SaleStockReconciliation,
} from "@/stock";

const live = (alias: string) => `COALESCE(${alias}._deleted, 0) = 0`;

/** The names of the sale's live product lines (deleted products still name them), then its services, joined by "||". */
export const SALE_LINE_NAMES_SQL = `(SELECT group_concat(name, '||') FROM (
    SELECT p.name AS name, 0 AS kind, si.rowid AS position
      FROM sale_items si LEFT JOIN products p ON p.id = si.product_id
     WHERE si.sale_id = s.id AND ${live("si")}
    UNION ALL
    SELECT ss.service_name, 1, ss.rowid FROM sale_services ss WHERE ss.sale_id = s.id AND ${live("ss")}
    ORDER BY kind, position))`;

/** The number of live product and service lines of the sale. */
export const SALE_LINE_COUNT_SQL = `((SELECT COUNT(*) FROM sale_items si WHERE si.sale_id = s.id AND ${live("si")})
  + (SELECT COUNT(*) FROM sale_services ss WHERE ss.sale_id = s.id AND ${live("ss")}))`;

/** The units of the sale's live product and service lines, 0 when none. */
export const SALE_UNIT_COUNT_SQL = `(COALESCE((SELECT SUM(si.quantity) FROM sale_items si WHERE si.sale_id = s.id AND ${live("si")}), 0)
  + COALESCE((SELECT SUM(ss.quantity) FROM sale_services ss WHERE ss.sale_id = s.id AND ${live("ss")}), 0))`;

/** Only differences above half a kobo count, so float dust in stored prices is neither markup nor cut. */
const PRICE_STEP = 0.005;

/** `price_markup_total` and `price_cut_total`: what the sale's lines were sold above and below their list prices. */
export const PRICE_ADJUSTMENT_COLUMNS_SQL = `COALESCE((SELECT SUM((si.unit_price - si.list_price) * si.quantity) FROM sale_items si
     WHERE si.sale_id = s.id AND ${live("si")} AND si.list_price IS NOT NULL AND si.unit_price - si.list_price > ${PRICE_STEP}), 0)
     AS price_markup_total,
  COALESCE((SELECT SUM((si.list_price - si.unit_price) * si.quantity) FROM sale_items si
     WHERE si.sale_id = s.id AND ${live("si")} AND si.list_price IS NOT NULL AND si.list_price - si.unit_price > ${PRICE_STEP}), 0)
     AS price_cut_total`;

const CUSTOMER_NAME_SQL = "TRIM(c.first_name || ' ' || COALESCE(c.last_name, ''))";
const CASHIER_NAME_SQL = "TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, ''))";
const REFUNDED_SQL = `COALESCE((SELECT SUM(r.total_refunded) FROM returns r WHERE r.sale_id = s.id AND ${live("r")}), 0)`;
/** Owed units of the sale: the sum of `sum` over its live movements of the bound reference type. */
const owedSql = (sum: string) =>
  `ROUND(COALESCE((SELECT SUM(${sum}) FROM stock_movements m
      WHERE m.reference_id = s.id AND m.reference_type = ? AND ${live("m")}), 0), 6)`;

/** A `sales` row as the reads give it. */
export interface SaleRow extends Row {
  id: string;
  transaction_number: string;
  customer_id: string | null;
  user_id: string | null;
  prescription_id: string | null;
  subtotal: number;
  tax_amount: number | null;
  discount_total: number | null;
  discount_amount: number | null;
  total_amount: number;
  amount_paid: number | null;
  change_given: number | null;
  payment_method: string | null;
  payment_details: string | null;
  payment_status: string | null;
  transaction_date: string | null;
  created_at: string | null;
  is_reseller_sale: number | null;
  markup_type: string | null;
}

/** One sale looked up by id, number or prescription. */
export interface SaleRecord extends SaleRow {
  /** Null for a walk-in sale. */
  customer_name: string | null;
  customer_phone: string | null;
  cashier_name: string;
  item_count: number;
}

/** One sale of the history list. */
export interface RecentSale extends SaleRecord {
  total_refunded: number;
  /** Product names then service names, joined by "||"; null when the sale has no lines. */
  item_names: string | null;
  stock_originally_owed: number;
  stock_settled: number;
  price_markup_total: number;
  price_cut_total: number;
}

const RECORD_COLUMNS = `s.*, ${CUSTOMER_NAME_SQL} AS customer_name, c.phone AS customer_phone,
    ${CASHIER_NAME_SQL} AS cashier_name, ${SALE_UNIT_COUNT_SQL} AS item_count`;
const RECORD_FROM = "FROM sales s LEFT JOIN customers c ON c.id = s.customer_id LEFT JOIN users u ON u.id = s.user_id";

export const RECENT_SALES_LIMIT = 100;
export const RECENT_SALES_RANGE_LIMIT = 500;

/** Local days, YYYY-MM-DD; the whole `to` day is included. */
export interface SaleDateRange {
  from?: string;
  to?: string;
}

/**
 * Live sales, newest first: at most 100, or 500 once a date bounds them; one cashier's alone when
 * `userId` is given.
 */
export function getRecentSales(userId?: string | null, range: SaleDateRange = {}): Promise<RecentSale[]> {
  const store = activeStoreFilter("s");
  const conditions: string[] = [];
  const params: SqlParam[] = [BACKORDER_REFERENCE_TYPE, BACKORDER_SETTLEMENT_REFERENCE_TYPE, ...store.params];
  if (userId !== undefined && userId !== null) {
    conditions.push("s.user_id = ?");
    params.push(userId);
  }
  if (range.from) {
    conditions.push("s.created_at >= ?");
    params.push(localDayBounds(range.from).start);
  }
  if (range.to) {
    conditions.push("s.created_at <= ?");
    params.push(localDayBounds(range.to).end);
  }
  params.push(range.from || range.to ? RECENT_SALES_RANGE_LIMIT : RECENT_SALES_LIMIT);
  return query<RecentSale>(
    `SELECT ${RECORD_COLUMNS},
       ${REFUNDED_SQL} AS total_refunded,
       ${SALE_LINE_NAMES_SQL} AS item_names,
       ${owedSql("m.quantity")} AS stock_originally_owed,
       ${owedSql("ABS(m.quantity)")} AS stock_settled,
       ${PRICE_ADJUSTMENT_COLUMNS_SQL}
     ${RECORD_FROM}
     WHERE ${live("s")}${store.sql}${conditions.map((condition) => ` AND ${condition}`).join("")}
     ORDER BY s.created_at DESC
     LIMIT ?`,
    params,
  );
}

async function firstRecord(where: string, params: SqlParam[]): Promise<SaleRecord | null> {
  const [row] = await query<SaleRecord>(`SELECT ${RECORD_COLUMNS} ${RECORD_FROM} WHERE ${live("s")} AND ${where} LIMIT 1`, params);
  return row ?? null;
}

/** The live sale, in any store, or null. */
export function getSaleById(id: string): Promise<SaleRecord | null> {
  return firstRecord("s.id = ?", [id]);
}

/** The active store's live sale with this "TXN-" number, or null. */
export function getSaleByTransactionNumber(transactionNumber: string): Promise<SaleRecord | null> {
  const store = activeStoreFilter("s");
  return firstRecord(`s.transaction_number = ?${store.sql}`, [transactionNumber, ...store.params]);
}

/** The newest live sale that dispensed the prescription, or null. */
export function getSaleForPrescription(prescriptionId: string): Promise<SaleRecord | null> {
  return firstRecord("s.prescription_id = ? ORDER BY s.created_at DESC", [prescriptionId]);
}

/** A product line of a sale, as the details show it. */
export interface SaleDetailLine extends Row {
  id: string;
  sale_id: string;
  product_id: string;
  quantity: number;
  unit_price: number;
  list_price: number | null;
  cost_price: number | null;
  total_price: number;
  product_name: string | null;
  /** The cost of the batch the line was sold from, for lines that stored none. */
  batch_cost_price: number | null;
  returned_quantity: number;
  /** Present on the lines of a product the sale owed stock of. */
  originally_owed?: number;
  settled_units?: number;
  outstanding_units?: number;
}

export interface TransactionDetails {
  items: SaleDetailLine[];
  returnsData: Array<{ total_refunded: number }>;
  stockReconciliation: SaleStockReconciliation;
  services: SaleServiceLine[];
}

const NO_RECONCILIATION: SaleStockReconciliation = {
  originallyOwed: 0,
  settled: 0,
  outstanding: 0,
  status: "none",
  settlements: [],
  byProduct: {},
};

function emptyDetails(items: SaleDetailLine[] = []): TransactionDetails {
  return { items, returnsData: [], stockReconciliation: { ...NO_RECONCILIATION, settlements: [], byProduct: {} }, services: [] };
}

const DETAIL_LINES_SQL = `SELECT si.*, p.name AS product_name, b.cost_price AS batch_cost_price
  FROM sale_items si LEFT JOIN products p ON p.id = si.product_id LEFT JOIN stock_batches b ON b.id = si.stock_batch_id
  WHERE si.sale_id = ? AND ${live("si")}
  ORDER BY si.created_at, si.rowid`;

/**
 * Spreads each product's returned units over the sale's lines of that product in order: each line
 * takes as many as it sold, the next line the rest.
 */
export function spreadReturnedUnits<T extends { product_id: string; quantity: number }>(
  lines: readonly T[],
  returnedByProduct: ReadonlyMap<string, number>,
): Array<T & { returned_quantity: number }> {
  const left = new Map(returnedByProduct);
  return lines.map((line) => {
    const remaining = left.get(line.product_id) ?? 0;
    const taken = Math.max(0, Math.min(Number(line.quantity) || 0, remaining));
    left.set(line.product_id, remaining - taken);
    return { ...line, returned_quantity: taken };
  });
}

async function readDetails(saleId: string): Promise<TransactionDetails> {
  const lines = await query<SaleDetailLine>(DETAIL_LINES_SQL, [saleId]);
  const returned = await query<{ product_id: string; units: number }>(
    `SELECT ri.product_id, SUM(ri.quantity) AS units
       FROM return_items ri JOIN returns r ON r.id = ri.return_id
      WHERE r.sale_id = ? AND ${live("r")} AND ${live("ri")}
      GROUP BY ri.product_id`,
    [saleId],
  );
  const [refunds] = await query<{ total_refunded: number }>(
    `SELECT COALESCE(SUM(r.total_refunded), 0) AS total_refunded FROM returns r WHERE r.sale_id = ? AND ${live("r")}`,
    [saleId],
  );
  const stockReconciliation = await getSaleStockReconciliation(saleId);
  let items: SaleDetailLine[] = spreadReturnedUnits(
    lines,
    new Map(returned.map((row) => [row.product_id, Number(row.units) || 0])),
  );
  if (stockReconciliation.originallyOwed > 0) {
    items = items.map((line) => {
      const owed = stockReconciliation.byProduct[line.product_id];
      if (!owed || owed.originallyOwed <= 0) return line;
      return { ...line, originally_owed: owed.originallyOwed, settled_units: owed.settled, outstanding_units: owed.outstanding };
    });
  }
  const services = await getSaleServices(saleId).catch(() => []);
  return { items, returnsData: [{ total_refunded: Number(refunds?.total_refunded) || 0 }], stockReconciliation, services };
}

/**
 * The sale's lines with what was returned of them, its refunds, owed stock and services. When that
 * reading fails, the plain lines alone; when even they fail, nothing. Never throws.
 */
export async function getTransactionDetails(saleId: string): Promise<TransactionDetails> {
  try {
    return await readDetails(saleId);
  } catch (error) {
    logDataError("Failed to fetch transaction details:", error);
  }
  try {
    const lines = await query<SaleDetailLine>(DETAIL_LINES_SQL, [saleId]);
    return emptyDetails(lines.map((line) => ({ ...line, returned_quantity: 0 })));
  } catch (error) {
    logDataError("Fallback query also failed:", error);
    return emptyDetails();
  }
}

/** What a line cost: its own cost, else its batch's, else nothing. */
function lineCost(line: { cost_price?: number | null; batch_cost_price?: number | null }): number {
  const cost = line.cost_price ?? line.batch_cost_price ?? 0;
  return Number(cost) || 0;
}

/** Total less refunds less the cost of the units kept: total − refunded − (Σ cost × sold − Σ cost × returned). */
export function computeSaleProfit(
  sale: { total_amount?: number | null },
  lines: ReadonlyArray<{ quantity: number; returned_quantity?: number | null; cost_price?: number | null; batch_cost_price?: number | null }>,
  refunded: number | null | undefined,
): number {
  let soldCost = 0;
  let returnedCost = 0;
  for (const line of lines) {
    const cost = lineCost(line);
    soldCost += cost * (Number(line.quantity) || 0);
    returnedCost += cost * (Number(line.returned_quantity) || 0);
  }
  return (Number(sale.total_amount) || 0) - (Number(refunded) || 0) - (soldCost - returnedCost);
}

export interface DailyCloseSale extends SaleRow {
  item_names: string | null;
  price_markup_total: number;
  price_cut_total: number;
}

export interface DailyCloseItem extends Row {
  id: string;
  sale_id: string;
  product_id: string;
  product_name: string | null;
  quantity: number;
  total_price: number;
  cost_price: number | null;
}

export interface DailyCloseReturn extends Row {
  id: string;
  sale_id: string;
  total_refunded: number;
  created_at: string;
  payment_method: string | null;
  payment_details: string | null;
  transaction_number: string;
}

export interface DailyCloseReturnItem extends Row {
  id: string;
  return_id: string;
  product_id: string;
  quantity: number;
  subtotal: number;
  /** The average cost of the product's lines on the original sale, 0 when unknown. */
  cost_price: number;
}

export interface DailyCloseData {
  salesToday: DailyCloseSale[];
  itemsToday: DailyCloseItem[];
  returnsToday: DailyCloseReturn[];
  returnItemsToday: DailyCloseReturnItem[];
}

const DAY_SALES_WHERE = (storeSql: string) =>
  `${live("s")} AND s.transaction_date >= ? AND s.transaction_date <= ?${storeSql}`;

/** The day's live sales, their lines, the returns made that day and their lines with the cost they came back at. */
export async function getDailyCloseData(date: string): Promise<DailyCloseData> {
  const { start, end } = localDayBounds(date);
  const store = activeStoreFilter("s");
  const dayParams = [start, end, ...store.params];
  const salesToday = await query<DailyCloseSale>(
    `SELECT s.*, ${PRICE_ADJUSTMENT_COLUMNS_SQL}, ${SALE_LINE_NAMES_SQL} AS item_names
       FROM sales s WHERE ${DAY_SALES_WHERE(store.sql)} ORDER BY s.transaction_date`,
    dayParams,
  );
  const itemsToday = await query<DailyCloseItem>(
    `SELECT si.*, p.name AS product_name
       FROM sale_items si JOIN sales s ON s.id = si.sale_id LEFT JOIN products p ON p.id = si.product_id
      WHERE ${live("si")} AND ${DAY_SALES_WHERE(store.sql)}
      ORDER BY s.transaction_date, si.created_at, si.id`,
    dayParams,
  );
  const returnsWhere = `${live("r")} AND r.created_at >= ? AND r.created_at <= ?${store.sql}`;
  const returnsToday = await query<DailyCloseReturn>(
    `SELECT r.*, s.payment_method, s.payment_details, s.transaction_number
       FROM returns r JOIN sales s ON s.id = r.sale_id
      WHERE ${returnsWhere} ORDER BY r.created_at`,
    dayParams,
  );
  const returnItemsToday = await query<DailyCloseReturnItem>(
    `SELECT ri.*, COALESCE((SELECT SUM(si.cost_price * si.quantity) / NULLIF(SUM(si.quantity), 0)
         FROM sale_items si WHERE si.sale_id = r.sale_id AND si.product_id = ri.product_id AND ${live("si")}), 0) AS cost_price
       FROM return_items ri JOIN returns r ON r.id = ri.return_id JOIN sales s ON s.id = r.sale_id
      WHERE ${live("ri")} AND ${returnsWhere}
      ORDER BY r.created_at, ri.created_at, ri.id`,
    dayParams,
  );
  return { salesToday, itemsToday, returnsToday, returnItemsToday };
}

/** Per payment method, the takings of the day's live sales. */
export async function getSalesTotalsByPaymentMethod(date: string): Promise<Array<{ payment_method: string | null; total: number }>> {
  const { start, end } = localDayBounds(date);
  const store = activeStoreFilter("s");
  const rows = await query<{ payment_method: string | null; total: number }>(
    `SELECT s.payment_method, SUM(s.total_amount) AS total FROM sales s
      WHERE ${DAY_SALES_WHERE(store.sql)} GROUP BY s.payment_method ORDER BY s.payment_method`,
    [start, end, ...store.params],
  );
  return rows.map((row) => ({ payment_method: row.payment_method, total: Number(row.total) || 0 }));
}

/** The number of the day's live sales. */
export async function getTransactionCountByDate(date: string): Promise<number> {
  const { start, end } = localDayBounds(date);
  const store = activeStoreFilter("s");
  const [row] = await query<{ n: number }>(`SELECT COUNT(*) AS n FROM sales s WHERE ${DAY_SALES_WHERE(store.sql)}`, [
    start,
    end,
    ...store.params,
  ]);
  return Number(row?.n) || 0;
}
