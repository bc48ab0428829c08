/**
 * The customer record: the lists of the customers page, the till's picker and the reports, and the
 * create, edit and delete writes. Reads cover the active store's live rows.
 */
import { query, type Row, type SqlParam } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { insert, softDelete, update } from "@/data/writes";
import { localDayBounds } from "@/foundation/format/dates";
import { SALE_LINE_COUNT_SQL, SALE_LINE_NAMES_SQL } from "@/pos/sale-reads";

const LIVE_RETURN = "(r._deleted = 0 OR r._deleted IS NULL)";

export interface CustomerRow extends Row {
  id: string;
  first_name: string;
  last_name: string | null;
  outstanding_balance: number;
  loyalty_points: number;
  total_spent: number;
  last_visit: string | null;
  visit_count: number;
}

/**
 * Every customer with their net spend (sales less what their returns refunded), latest visit and
 * number of sales, by first name. Sales and refunds are summed once per customer, not per row.
 */
export function getCustomers(): Promise<CustomerRow[]> {
  const customers = activeStoreFilter("c");
  const sales = activeStoreFilter("s");
  return query<CustomerRow>(
    `SELECT c.*,
       COALESCE(spend.total, 0) - COALESCE(refunds.total, 0) AS total_spent,
       spend.last_visit AS last_visit,
       COALESCE(spend.visits, 0) AS visit_count
     FROM customers c
     LEFT JOIN (
       SELECT s.customer_id, SUM(s.total_amount) AS total, MAX(s.transaction_date) AS last_visit, COUNT(*) AS visits
       FROM sales s WHERE s.customer_id IS NOT NULL AND s._deleted = 0${sales.sql} GROUP BY s.customer_id
     ) spend ON spend.customer_id = c.id
     LEFT JOIN (
       SELECT s.customer_id, SUM(r.total_refunded) AS total
       FROM returns r JOIN sales s ON s.id = r.sale_id
       WHERE s.customer_id IS NOT NULL AND s._deleted = 0 AND ${LIVE_RETURN}${sales.sql} GROUP BY s.customer_id
     ) refunds ON refunds.customer_id = c.id
     WHERE c._deleted = 0${customers.sql}
     ORDER BY c.first_name ASC`,
    [...sales.params, ...sales.params, ...customers.params],
  );
}

export interface CustomerPickerRow extends Row {
  id: string;
  first_name: string;
  last_name: string | null;
  phone: string;
  loyalty_points: number;
  outstanding_balance: number;
}

/** Light rows for pickers, by first name. */
export function getAllCustomers(): Promise<CustomerPickerRow[]> {
  const store = activeStoreFilter("c");
  return query<CustomerPickerRow>(
    `SELECT c.id, c.first_name, c.last_name, COALESCE(c.phone, '') AS phone, c.loyalty_points,
       COALESCE(c.outstanding_balance, 0) AS outstanding_balance
     FROM customers c WHERE c._deleted = 0${store.sql} ORDER BY c.first_name ASC`,
    store.params,
  );
}

export async function getCustomerById(
  customerId: string,
): Promise<{ id: string; first_name: string; last_name: string | null; outstanding_balance: number } | null> {
  const store = activeStoreFilter("c");
  const [row] = await query<{ id: string; first_name: string; last_name: string | null; outstanding_balance: number }>(
    `SELECT c.id, c.first_name, c.last_name, c.outstanding_balance FROM customers c WHERE c.id = ? AND c._deleted = 0${store.sql}`,
    [customerId, ...store.params],
  );
  return row ?? null;
}

export interface CustomerTransactionFilter {
  sinceDays?: number;
  /** Local calendar days, YYYY-MM-DD; the whole `to` day is included. */
  from?: string;
  to?: string;
}

export interface CustomerTransactionRow extends Row {
  id: string;
  transaction_number: string;
  customer_id: string;
  first_name: string | null;
  last_name: string | null;
  total_amount: number;
  points_earned: number;
  transaction_date: string;
  item_count: number;
  /** Product names then service names, joined by "||". */
  item_names: string | null;
}

function dateConditions(filter: CustomerTransactionFilter, now: Date): { sql: string; params: SqlParam[] } {
  const parts: string[] = [];
  const params: SqlParam[] = [];
  if (filter.from || filter.to) {
    if (filter.from) {
      parts.push("s.transaction_date >= ?");
      params.push(localDayBounds(filter.from).start);
    }
    if (filter.to) {
      parts.push("s.transaction_date <= ?");
      params.push(localDayBounds(filter.to).end);
    }
  } else if (filter.sinceDays !== undefined && Number.isFinite(filter.sinceDays)) {
    parts.push("s.transaction_date >= ?");
    params.push(new Date(now.getTime() - filter.sinceDays * 86_400_000).toISOString());
  }
  return { sql: parts.map((part) => ` AND ${part}`).join(""), params };
}

/** Every live sale with a customer, newest first, with its line count and line names; filtered by dates. */
export function getCustomerTransactions(
  filter: CustomerTransactionFilter = {},
  now: Date = new Date(),
): Promise<CustomerTransactionRow[]> {
  const store = activeStoreFilter("s");
  const dates = dateConditions(filter, now);
  return query<CustomerTransactionRow>(
    `SELECT s.id, s.transaction_number, s.customer_id, c.first_name, c.last_name, s.total_amount, s.points_earned,
       s.transaction_date,
       ${SALE_LINE_COUNT_SQL} AS item_count,
       ${SALE_LINE_NAMES_SQL} AS item_names
     FROM sales s LEFT JOIN customers c ON c.id = s.customer_id
     WHERE s.customer_id IS NOT NULL AND s._deleted = 0${store.sql}${dates.sql}
     ORDER BY s.transaction_date DESC`,
    [...store.params, ...dates.params],
  );
}

export interface RetentionMetrics {
  retentionRate: number;
  avgVisits: number;
  avgTransactionValue: number;
}

const RETENTION_WINDOW_DAYS = 30;

/** Visits and net spend of the customers who bought in the last 30 days. */
export async function getCustomerRetentionMetrics(now: Date = new Date()): Promise<RetentionMetrics> {
  const store = activeStoreFilter("s");
  const since = new Date(now.getTime() - RETENTION_WINDOW_DAYS * 86_400_000).toISOString();
  const rows = await query<{ visits: number; spend: number }>(
    `SELECT COUNT(*) AS visits, SUM(s.total_amount - COALESCE(
         (SELECT SUM(r.total_refunded) FROM returns r WHERE r.sale_id = s.id AND ${LIVE_RETURN}), 0)) AS spend
     FROM sales s
     WHERE s.customer_id IS NOT NULL AND s._deleted = 0 AND s.transaction_date >= ?${store.sql}
     GROUP BY s.customer_id`,
    [since, ...store.params],
  );
  const customers = rows.length;
  const visits = rows.reduce((sum, row) => sum + Number(row.visits), 0);
  const spend = rows.reduce((sum, row) => sum + (Number(row.spend) || 0), 0);
  const returning = rows.filter((row) => Number(row.visits) > 1).length;
  return {
    retentionRate: customers > 0 ? (returning / customers) * 100 : 0,
    avgVisits: customers > 0 ? visits / customers : 0,
    avgTransactionValue: visits > 0 ? spend / visits : 0,
  };
}

export interface CustomerFields {
  first_name: string;
  last_name?: string | null;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  date_of_birth?: string | null;
  gender?: string | null;
  allergies?: string | null;
  medical_conditions?: string | null;
}

const CUSTOMER_FIELDS = [
  "first_name",
  "last_name",
  "email",
  "phone",
  "address",
  "date_of_birth",
  "gender",
  "allergies",
  "medical_conditions",
] as const satisfies readonly (keyof CustomerFields)[];

/** The form's fields the payload carries; an empty birth date is stored as NULL. */
function customerValues(payload: Partial<CustomerFields>): Record<string, SqlParam | undefined> {
  const values: Record<string, SqlParam | undefined> = {};
  for (const field of CUSTOMER_FIELDS) if (field in payload) values[field] = payload[field] ?? null;
  if ("date_of_birth" in values && !values.date_of_birth) values.date_of_birth = null;
  return values;
}

export async function createCustomer(fields: CustomerFields): Promise<Row> {
  const now = new Date().toISOString();
  const id = await insert("customers", { ...customerValues(fields), is_active: 1, created_at: now });
  const [row] = await query("SELECT * FROM customers WHERE id = ?", [id]);
  return row;
}

/** Updates the fields the payload carries; the others keep their stored values. */
export async function updateCustomer(id: string, payload: Partial<CustomerFields>): Promise<void> {
  const values = customerValues(payload);
  if (Object.keys(values).length === 0) return;
  await update("customers", id, values);
}

export function deleteCustomer(id: string): Promise<void> {
  return softDelete("customers", id);
}
