/**
 * The home dashboard's figures: today's and yesterday's takings and refunds, the category count
 * and the recent-activity feed. Days are local calendar dates, compared with each row's time in
 * local time; the figures are store-wide, the feed is the user's own when a user id is given.
 */
import { addDays, format } from "date-fns";
import { query, type SqlParam } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { getLocalTodayDate, parseLocalDateOnly } from "@/foundation/format/dates";
import { PRICE_ADJUSTMENT_COLUMNS_SQL } from "@/pos/sale-reads";

const LIVE = (alias: string) => `(${alias}._deleted = 0 OR ${alias}._deleted IS NULL)`;
const NAME_OF = (alias: string) => `TRIM(COALESCE(${alias}.first_name, '') || ' ' || COALESCE(${alias}.last_name, ''))`;
const FEED_SIZE = 5;
const ACTIVITY_LIMIT = 10;
// Movements that belong to another record's story, and the sync's own corrections.
const OTHER_RECORDS = ["sale", "purchase_order", "return", "oversell"];
const HIDDEN_MOVEMENT_TYPES = ["sync_reconciliation", "sync_reconciliation_reversal"];

export interface DayTakings {
  total: number;
  count: number;
  cash: number;
  card: number;
  debt: number;
}

export interface DayRefunds {
  total: number;
  cash: number;
  card: number;
  debt: number;
}

export type ActivityType = "sale" | "stock_movement" | "return" | "purchase_order" | "expense" | "prescription" | "product";
export type ActivityRow = Record<string, unknown> & { id: string; activity_type: ActivityType };

export interface DashboardOverview {
  salesToday: DayTakings;
  refundsToday: DayRefunds;
  salesYesterday: { total: number };
  refundsYesterday: { total: number };
  activeCategories: number;
  recentSales: Record<string, unknown>[];
  recentActivities: ActivityRow[];
}

const num = (value: unknown) => Number(value) || 0;

/** The calendar day `days` after `day` (before it when negative), as YYYY-MM-DD. */
const shiftDay = (day: string, days: number) => format(addDays(parseLocalDateOnly(day), days), "yyyy-MM-dd");

/**
 * Rows whose stamp falls on the local `day`. Every stored stamp starts with its own calendar date, at
 * most a day from its local one, so a text range two days wide each side narrows the rows through the
 * stamp's index before the exact local-date rule is applied.
 */
function onLocalDay(column: string, day: string): { sql: string; params: SqlParam[] } {
  return { sql: `${column} >= ? AND ${column} < ? AND date(${column}, 'localtime') = ?`, params: [shiftDay(day, -2), shiftDay(day, 3), day] };
}

async function takingsOn(day: string): Promise<DayTakings> {
  const store = activeStoreFilter("s");
  const onDay = onLocalDay("s.transaction_date", day);
  const [row] = await query(
    `SELECT COALESCE(SUM(s.total_amount), 0) AS total, COUNT(*) AS count,
            COALESCE(SUM(CASE WHEN s.payment_method = 'cash' THEN s.total_amount END), 0) AS cash,
            COALESCE(SUM(CASE WHEN s.payment_method = 'card' THEN s.total_amount END), 0) AS card,
            COALESCE(SUM(CASE WHEN s.payment_method = 'credit' THEN s.total_amount END), 0) AS debt
       FROM sales s WHERE ${LIVE("s")} AND ${onDay.sql}${store.sql}`,
    [...onDay.params, ...store.params],
  );
  return { total: num(row?.total), count: num(row?.count), cash: num(row?.cash), card: num(row?.card), debt: num(row?.debt) };
}

async function refundsOn(day: string): Promise<DayRefunds> {
  const store = activeStoreFilter("s");
  const onDay = onLocalDay("r.created_at", day);
  const [row] = await query(
    `SELECT COALESCE(SUM(r.total_refunded), 0) AS total,
            COALESCE(SUM(CASE WHEN s.payment_method IN ('cash', 'mixed') THEN r.total_refunded END), 0) AS cash,
            COALESCE(SUM(CASE WHEN s.payment_method = 'card' THEN r.total_refunded END), 0) AS card,
            COALESCE(SUM(CASE WHEN s.payment_method = 'credit' THEN r.total_refunded END), 0) AS debt
       FROM returns r LEFT JOIN sales s ON s.id = r.sale_id
      WHERE ${LIVE("r")} AND ${onDay.sql}${store.sql}`,
    [...onDay.params, ...store.params],
  );
  return { total: num(row?.total), cash: num(row?.cash), card: num(row?.card), debt: num(row?.debt) };
}

/** `column = ?` for the user filter, or nothing without one. */
function byUser(column: string, userId: string | null): { sql: string; params: SqlParam[] } {
  return userId ? { sql: ` AND ${column} = ?`, params: [userId] } : { sql: "", params: [] };
}

function newest(sql: string, params: SqlParam[]): Promise<Record<string, unknown>[]> {
  return query(`${sql} ORDER BY created_at DESC LIMIT ${FEED_SIZE}`, params);
}

function feedReads(userId: string | null) {
  const sales = activeStoreFilter("s");
  const movements = activeStoreFilter("m");
  const returns = activeStoreFilter("s");
  const orders = activeStoreFilter("po");
  const expenses = activeStoreFilter("e");
  const prescriptions = activeStoreFilter("rx");
  const products = activeStoreFilter("p");
  const placeholders = (list: readonly string[]) => list.map(() => "?").join(", ");
  const saleUser = byUser("s.user_id", userId);
  const movementUser = byUser("m.performed_by", userId);
  const returnUser = byUser("r.user_id", userId);
  const orderUser = byUser("po.ordered_by", userId);
  const expenseUser = byUser("e.user_id", userId);
  const prescriptionUser = byUser("rx.user_id", userId);
  return [
    newest(
      `SELECT * FROM (SELECT s.*, ${NAME_OF("u")} AS cashier_name, ${PRICE_ADJUSTMENT_COLUMNS_SQL}
         FROM sales s LEFT JOIN users u ON u.id = s.user_id
        WHERE s._deleted = 0${sales.sql}${saleUser.sql})`,
      [...sales.params, ...saleUser.params],
    ),
    newest(
      `SELECT * FROM (SELECT m.*, ${NAME_OF("u")} AS performer_name FROM stock_movements m LEFT JOIN users u ON u.id = m.performed_by
        WHERE m._deleted = 0 AND (m.reference_type IS NULL OR m.reference_type = '' OR m.reference_type NOT IN (${placeholders(OTHER_RECORDS)}))
          AND (m.movement_type IS NULL OR m.movement_type NOT IN (${placeholders(HIDDEN_MOVEMENT_TYPES)}))${movements.sql}${movementUser.sql})`,
      [...OTHER_RECORDS, ...HIDDEN_MOVEMENT_TYPES, ...movements.params, ...movementUser.params],
    ),
    newest(
      `SELECT * FROM (SELECT r.*, s.transaction_number FROM returns r LEFT JOIN sales s ON s.id = r.sale_id
        WHERE ${LIVE("r")}${returns.sql}${returnUser.sql})`,
      [...returns.params, ...returnUser.params],
    ),
    newest(
      `SELECT * FROM (SELECT po.*, ${NAME_OF("u")} AS orderer_name FROM purchase_orders po LEFT JOIN users u ON u.id = po.ordered_by
        WHERE ${LIVE("po")}${orders.sql}${orderUser.sql})`,
      [...orders.params, ...orderUser.params],
    ),
    newest(
      `SELECT * FROM (SELECT e.*, ${NAME_OF("u")} AS recorder_name FROM expenses e LEFT JOIN users u ON u.id = e.user_id
        WHERE ${LIVE("e")}${expenses.sql}${expenseUser.sql})`,
      [...expenses.params, ...expenseUser.params],
    ),
    newest(
      `SELECT * FROM (SELECT rx.*, ${NAME_OF("u")} AS creator_name FROM prescriptions rx LEFT JOIN users u ON u.id = rx.user_id
        WHERE ${LIVE("rx")}${prescriptions.sql}${prescriptionUser.sql})`,
      [...prescriptions.params, ...prescriptionUser.params],
    ),
    userId
      ? Promise.resolve([])
      : newest(`SELECT * FROM (SELECT p.id, p.name, p.selling_price, p.created_at FROM products p WHERE ${LIVE("p")}${products.sql})`, products.params),
  ] as const;
}

const TYPES: readonly ActivityType[] = ["sale", "stock_movement", "return", "purchase_order", "expense", "prescription", "product"];

function activityTime(row: Record<string, unknown>): number {
  const stamp = row.created_at ?? row.date ?? row.transaction_date;
  const time = typeof stamp === "string" ? Date.parse(stamp) : Number.NaN;
  return Number.isFinite(time) ? time : 0;
}

/** The twelve reads together; `userId` limits the feed to that user's own rows (and drops new products). */
export async function getDashboardOverviewData(userId?: string | null, today: string = getLocalTodayDate()): Promise<DashboardOverview> {
  const yesterday = shiftDay(today, -1);
  const products = activeStoreFilter("p");
  const [salesToday, refundsToday, salesYesterday, refundsYesterday, categories, ...feeds] = await Promise.all([
    takingsOn(today),
    refundsOn(today),
    takingsOn(yesterday),
    refundsOn(yesterday),
    query(`SELECT COUNT(DISTINCT p.category_id) AS n FROM products p WHERE p._deleted = 0${products.sql}`, products.params),
    ...feedReads(userId ?? null),
  ]);
  const recentActivities = feeds
    .flatMap((rows, index) => rows.map((row) => ({ ...row, activity_type: TYPES[index] }) as ActivityRow))
    .map((row, order) => ({ row, order, time: activityTime(row) }))
    .sort((a, b) => b.time - a.time || a.order - b.order)
    .slice(0, ACTIVITY_LIMIT)
    .map((entry) => entry.row);
  return {
    salesToday,
    refundsToday,
    salesYesterday: { total: salesYesterday.total },
    refundsYesterday: { total: refundsYesterday.total },
    activeCategories: num(categories[0]?.n),
    recentSales: feeds[0],
    recentActivities,
  };
}

export interface ChangeAgainstYesterday {
  direction: "up" | "down";
  percent: number;
}

/** Today's net against yesterday's: null when there is nothing to compare with. */
export function changeAgainstYesterday(todayNet: number, yesterdayNet: number): ChangeAgainstYesterday | null {
  if (yesterdayNet > 0) {
    const difference = todayNet - yesterdayNet;
    return { direction: difference >= 0 ? "up" : "down", percent: (Math.abs(difference) / yesterdayNet) * 100 };
  }
  return todayNet > 0 ? { direction: "up", percent: 100 } : null;
}
