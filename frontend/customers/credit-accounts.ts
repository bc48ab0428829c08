/**
 * Customer credit accounts: what a customer owes the store and what they have spent there. The
 * balance is kept on the customer row by the writes that change it (sales on credit, payments,
 * returns), never recomputed from the sales.
 */
import { query, sqlFor, type Tx } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";

export interface CustomerBalanceRow {
  id: string;
  balance: number;
}

/** The customer's outstanding balance as a list of one row; any store, deleted customers included. In `tx` when given. */
export async function getCustomerBalance(customerId: string, tx?: Tx): Promise<CustomerBalanceRow[]> {
  const rows = await sqlFor(tx).query<{ id: string; balance: number | null }>(
    "SELECT id, outstanding_balance AS balance FROM customers WHERE id = ?",
    [customerId],
  );
  return rows.map((row) => ({ id: row.id, balance: Number(row.balance ?? 0) || 0 }));
}

/**
 * The customer's net spend in the active store: the totals of their live sales less what the live
 * returns of those sales refunded; 0 when none.
 */
export async function getCustomerTotalSpent(customerId: string): Promise<number> {
  const store = activeStoreFilter("s");
  const [row] = await query<{ spent: number | null }>(
    `SELECT COALESCE(SUM(s.total_amount), 0) - COALESCE(SUM(
       (SELECT COALESCE(SUM(r.total_refunded), 0) FROM returns r
         WHERE r.sale_id = s.id AND (r._deleted = 0 OR r._deleted IS NULL))
     ), 0) AS spent
     FROM sales s
     WHERE s.customer_id = ? AND s._deleted = 0${store.sql}`,
    [customerId, ...store.params],
  );
  return Number(row?.spent ?? 0) || 0;
}
