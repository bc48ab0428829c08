/**
 * The read-only SQL behind the six exportable reports. Column names are the report headers. Every
 * query counts live rows of the active store (every store's when none is active); sale and return
 * times become local months and days through SQLite's `localtime`. Filters and bounds are always
 * bound parameters: the statements themselves are fixed text.
 */
import { query, type SqlParam } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { roundMoney } from "@/foundation/money/money";
import { expenseDayRange, getSmoothedMonthlyExpenses } from "./expense-spread";

export interface SalesFilters {
  staffId?: string | null;
  paymentMethod?: string | null;
}

export type ReportRow = Record<string, unknown>;

const LIVE = (alias: string) => `COALESCE(${alias}._deleted, 0) = 0`;

/** `column` within [from, to], either bound optional; both instants compare as ISO text. */
function instantRange(column: string, from?: string, to?: string): { sql: string; params: SqlParam[] } {
  let sql = "";
  const params: SqlParam[] = [];
  if (from) {
    sql += ` AND ${column} >= ?`;
    params.push(from);
  }
  if (to) {
    sql += ` AND ${column} <= ?`;
    params.push(to);
  }
  return { sql, params };
}

function saleFilters(alias: string, filters: SalesFilters = {}): { sql: string; params: SqlParam[] } {
  let sql = "";
  const params: SqlParam[] = [];
  if (filters.staffId) {
    sql += ` AND ${alias}.user_id = ?`;
    params.push(filters.staffId);
  }
  if (filters.paymentMethod) {
    sql += ` AND ${alias}.payment_method = ?`;
    params.push(filters.paymentMethod);
  }
  return { sql, params };
}

/** The sales of the range, store and filters: the common WHERE of the sale-based reports. */
function saleScope(alias: string, from?: string, to?: string, filters?: SalesFilters) {
  const parts = [activeStoreFilter(alias), instantRange(`${alias}.transaction_date`, from, to), saleFilters(alias, filters)];
  return { sql: `${LIVE(alias)}${parts.map((part) => part.sql).join("")}`, params: parts.flatMap((part) => part.params) };
}

const REFUNDED_OF_SALE = (alias: string) => `(SELECT COALESCE(SUM(r.total_refunded), 0) FROM returns r WHERE r.sale_id = ${alias}.id AND ${LIVE("r")})`;

export async function fetchSalesReportData(from?: string, to?: string, filters?: SalesFilters): Promise<ReportRow[]> {
  const scope = saleScope("s", from, to, filters);
  return query<ReportRow>(
    `WITH refunds AS (SELECT r.sale_id, SUM(r.total_refunded) AS refunded FROM returns r WHERE ${LIVE("r")} GROUP BY r.sale_id)
     SELECT s.transaction_number AS "Transaction #",
            date(s.transaction_date, 'localtime') AS "Date",
            CASE WHEN c.id IS NULL OR COALESCE(c.first_name, '') = '' THEN 'Walk-in'
                 ELSE trim(c.first_name || ' ' || COALESCE(c.last_name, '')) END AS "Customer",
            trim(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')) AS "Cashier",
            s.payment_method AS "Payment Method",
            s.subtotal AS "Subtotal", s.tax_amount AS "Tax", s.discount_total AS "Discount", s.total_amount AS "Total",
            COALESCE(rf.refunded, 0) AS "Refunded",
            COALESCE(s.total_amount, 0) - COALESCE(rf.refunded, 0) AS "Net Total",
            s.payment_status AS "Status"
       FROM sales s
       LEFT JOIN customers c ON c.id = s.customer_id
       LEFT JOIN users u ON u.id = s.user_id
       LEFT JOIN refunds rf ON rf.sale_id = s.id
      WHERE ${scope.sql}
      ORDER BY s.transaction_date DESC`,
    scope.params,
  );
}

export async function fetchStockBatchReportData(): Promise<ReportRow[]> {
  const batches = activeStoreFilter("b");
  const products = activeStoreFilter("p");
  return query<ReportRow>(
    `SELECT p.name AS "Product", p.generic_name AS "Generic Name", p.dosage_form AS "Form", p.strength AS "Strength",
            COALESCE(SUM(b.quantity), 0) AS "Stock Qty", p.reorder_level AS "Reorder Level",
            CASE WHEN COALESCE(SUM(b.quantity), 0) = 0 THEN NULL
                 ELSE SUM(b.quantity * COALESCE(b.cost_price, 0)) / SUM(b.quantity) END AS "Cost Price",
            p.selling_price AS "Selling Price",
            COALESCE(SUM(b.quantity * COALESCE(b.cost_price, 0)), 0) AS "Stock Value",
            MIN(b.expiry_date) AS "Nearest Expiry"
       FROM stock_batches b
       JOIN products p ON p.id = b.product_id
      WHERE ${LIVE("b")} AND ${LIVE("p")}${batches.sql}${products.sql}
      GROUP BY p.id
      ORDER BY p.name`,
    [...batches.params, ...products.params],
  );
}

export async function fetchTopSellersReportData(from?: string, to?: string, filters?: SalesFilters): Promise<ReportRow[]> {
  const scope = saleScope("s", from, to, filters);
  const rows = await query<{ Product: string | null; Category: string; "Qty Sold": number; Revenue: number }>(
    // Summed per product first, so only the 50 best sellers look up their names.
    `SELECT p.name AS "Product", COALESCE(c.name, '') AS "Category", best.quantity AS "Qty Sold", best.revenue AS "Revenue"
       FROM (SELECT si.product_id, COALESCE(SUM(si.quantity), 0) AS quantity, COALESCE(SUM(si.total_price), 0) AS revenue
               FROM sale_items si JOIN sales s ON s.id = si.sale_id
              WHERE ${LIVE("si")} AND ${scope.sql}
              GROUP BY si.product_id
              ORDER BY revenue DESC
              LIMIT 50) AS best
       LEFT JOIN products p ON p.id = best.product_id
       LEFT JOIN categories c ON c.id = p.category_id
      ORDER BY best.revenue DESC`,
    scope.params,
  );
  return rows.map((row) => {
    const quantity = Number(row["Qty Sold"]) || 0;
    return { ...row, "Avg Price": (quantity ? roundMoney(Number(row.Revenue) / quantity) : 0).toFixed(2) };
  });
}

type MonthAmount = { month: string; amount: number | null };

function addByMonth(totals: Map<string, number>, rows: readonly MonthAmount[], sign = 1) {
  for (const row of rows) totals.set(row.month, (totals.get(row.month) ?? 0) + sign * (Number(row.amount) || 0));
}

export async function fetchProfitLossReportData(from?: string, to?: string, filters: SalesFilters = {}): Promise<ReportRow[]> {
  const sales = saleScope("s", from, to, filters);
  const returnStore = activeStoreFilter("r");
  const returnRange = instantRange("r.created_at", from, to);
  const returnSale = saleFilters("s", filters);
  const returns = {
    sql: `${LIVE("r")}${returnStore.sql}${returnRange.sql}${returnSale.sql}`,
    params: [...returnStore.params, ...returnRange.params, ...returnSale.params],
  };
  const [revenue, cost, refunds, returnedCost] = await Promise.all([
    query<MonthAmount>(
      `SELECT strftime('%Y-%m', s.transaction_date, 'localtime') AS month, SUM(COALESCE(s.total_amount, 0) - COALESCE(s.tax_amount, 0)) AS amount
         FROM sales s WHERE ${sales.sql} GROUP BY month`,
      sales.params,
    ),
    query<MonthAmount>(
      `SELECT strftime('%Y-%m', s.transaction_date, 'localtime') AS month, SUM(COALESCE(si.cost_price, 0) * COALESCE(si.quantity, 0)) AS amount
         FROM sale_items si JOIN sales s ON s.id = si.sale_id
        WHERE ${LIVE("si")} AND ${sales.sql} GROUP BY month`,
      sales.params,
    ),
    // A refund gives back tax too; only its share without tax leaves the revenue.
    query<MonthAmount>(
      `SELECT strftime('%Y-%m', r.created_at, 'localtime') AS month,
              SUM(CASE WHEN s.total_amount IS NOT NULL AND s.total_amount <> 0
                       THEN r.total_refunded * (s.total_amount - COALESCE(s.tax_amount, 0)) / s.total_amount
                       ELSE COALESCE(r.total_refunded, 0) END) AS amount
         FROM returns r LEFT JOIN sales s ON s.id = r.sale_id
        WHERE ${returns.sql} GROUP BY month`,
      returns.params,
    ),
    // The cost booked back by the return's restocking movements, else what the units cost in the sale.
    query<MonthAmount>(
      `SELECT strftime('%Y-%m', line.created_at, 'localtime') AS month,
              SUM(COALESCE(
                (SELECT SUM(m.total_cost) FROM stock_movements m
                  WHERE ${LIVE("m")} AND m.reference_type = 'return' AND m.reference_id = line.return_id AND m.product_id = line.product_id),
                line.quantity * COALESCE(
                  (SELECT AVG(si.cost_price) FROM sale_items si WHERE si.sale_id = line.sale_id AND si.product_id = line.product_id AND ${LIVE("si")}),
                  0))) AS amount
         FROM (SELECT r.id AS return_id, r.sale_id, r.created_at, ri.product_id, SUM(COALESCE(ri.quantity, 0)) AS quantity
                 FROM return_items ri
                 JOIN returns r ON r.id = ri.return_id
                 LEFT JOIN sales s ON s.id = r.sale_id
                WHERE ${LIVE("ri")} AND ${returns.sql}
                GROUP BY r.id, ri.product_id) AS line
        GROUP BY month`,
      returns.params,
    ),
  ]);

  const expenses = filters.staffId || filters.paymentMethod ? new Map<string, number>() : await getSmoothedMonthlyExpenses(from, to);
  const netRevenue = new Map<string, number>();
  addByMonth(netRevenue, revenue);
  addByMonth(netRevenue, refunds, -1);
  const netCost = new Map<string, number>();
  addByMonth(netCost, cost);
  addByMonth(netCost, returnedCost, -1);
  const months = [...new Set([...revenue, ...cost, ...refunds, ...returnedCost].map((row) => row.month).concat([...expenses.keys()]))]
    .filter(Boolean)
    .sort();
  return months.map((month) => {
    const monthRevenue = netRevenue.get(month) ?? 0;
    const cogs = netCost.get(month) ?? 0;
    const gross = monthRevenue - cogs;
    const monthExpenses = expenses.get(month) ?? 0;
    const net = gross - monthExpenses;
    return {
      Month: month,
      Revenue: monthRevenue.toFixed(2),
      COGS: cogs.toFixed(2),
      "Gross Profit": gross.toFixed(2),
      Expenses: monthExpenses.toFixed(2),
      "Net Profit": net.toFixed(2),
      "Margin %": monthRevenue > 0 ? `${((net / monthRevenue) * 100).toFixed(1)}%` : "0%",
    };
  });
}

export async function fetchCustomerReportData(): Promise<ReportRow[]> {
  const customers = activeStoreFilter("c");
  const sales = activeStoreFilter("s");
  return query<ReportRow>(
    `SELECT trim(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')) AS "Name",
            c.phone AS "Phone", c.email AS "Email", c.loyalty_points AS "Loyalty Points",
            c.outstanding_balance AS "Outstanding Balance", c.credit_limit AS "Credit Limit",
            COUNT(s.id) AS "Total Purchases",
            COALESCE(SUM(COALESCE(s.total_amount, 0) - ${REFUNDED_OF_SALE("s")}), 0) AS "Total Spent",
            date(MAX(s.transaction_date), 'localtime') AS "Last Purchase"
       FROM customers c
       LEFT JOIN sales s ON s.customer_id = c.id AND ${LIVE("s")}${sales.sql}
      WHERE ${LIVE("c")}${customers.sql}
      GROUP BY c.id
      ORDER BY "Total Spent" DESC`,
    [...sales.params, ...customers.params],
  );
}

export async function fetchExpensesReportData(from?: string, to?: string): Promise<ReportRow[]> {
  const store = activeStoreFilter("e");
  const days = expenseDayRange("e", from, to);
  return query<ReportRow>(
    `SELECT e.date AS "Date", e.category AS "Category", e.description AS "Description", e.vendor_name AS "Vendor",
            e.amount AS "Amount", e.payment_method AS "Payment Method", e.reference_number AS "Reference"
       FROM expenses e
      WHERE ${LIVE("e")}${days.sql}${store.sql}
      ORDER BY e.date DESC, e.created_at DESC`,
    [...days.params, ...store.params],
  );
}
