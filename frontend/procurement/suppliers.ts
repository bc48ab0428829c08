/**
 * The supplier directory and what the store owes each supplier. A supplier's debt is what is left
 * to pay on its live orders that are not marked paid, pending orders included: an order placed is
 * money promised. Deleted suppliers leave their past orders naming them.
 */
import { getActiveStoreId, query, type Row, type SqlParam, sqlFor, type Tx } from "@/data/db";
import { insert, softDelete, update } from "@/data/writes";
import { roundMoney } from "@/foundation/money";

export const SUPPLIER_STILL_OWED_MESSAGE =
  "This supplier is still owed money on an unpaid purchase order. Settle or write off the balance before deleting them.";

export interface SupplierFields {
  name: string;
  contact_person?: string | null;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  tax_id?: string | null;
  /** Days the supplier gives to pay; 30 when not set. */
  payment_terms?: number | null;
  /** 0 to 5 in steps of 0.5. */
  rating?: number | null;
  is_active?: number | null;
}

export type SupplierRecord = Row &
  SupplierFields & {
    id: string;
    created_at: string | null;
    total_debt: number;
    total_orders: number;
    total_value: number;
    last_order_date: string | null;
  };

/** What is left to pay on one order row `o` that is not marked paid (no status counts as unpaid). */
const ORDER_DEBT_SQL =
  "CASE WHEN COALESCE(o.payment_status, 'unpaid') <> 'paid' THEN COALESCE(o.total_amount, 0) - COALESCE(o.amount_paid, 0) ELSE 0 END";

function storeScope(alias: string): { sql: string; params: SqlParam[] } {
  const storeId = getActiveStoreId();
  return storeId ? { sql: ` AND ${alias}.store_id = ?`, params: [storeId] } : { sql: "", params: [] };
}

/** Every live supplier of the active store, newest first, with its debt and order figures over the store's orders. */
export async function getSuppliers(): Promise<{ data: SupplierRecord[] }> {
  const orders = storeScope("o");
  const suppliers = storeScope("s");
  const rows = await query<SupplierRecord>(
    `SELECT s.*, COALESCE(t.total_debt, 0) AS total_debt, COALESCE(t.total_orders, 0) AS total_orders,
            COALESCE(t.total_value, 0) AS total_value, t.last_order_date
       FROM suppliers s
       LEFT JOIN (SELECT o.supplier_id, SUM(${ORDER_DEBT_SQL}) AS total_debt, COUNT(*) AS total_orders,
                         SUM(COALESCE(o.total_amount, 0)) AS total_value, MAX(o.order_date) AS last_order_date
                    FROM purchase_orders o
                   WHERE o._deleted = 0 AND o.supplier_id IS NOT NULL${orders.sql}
                   GROUP BY o.supplier_id) t ON t.supplier_id = s.id
      WHERE s._deleted = 0${suppliers.sql}
      ORDER BY s.created_at DESC, s.rowid DESC`,
    [...orders.params, ...suppliers.params],
  );
  const data = rows.map((row) => ({
    ...row,
    total_debt: roundMoney(Number(row.total_debt) || 0),
    total_orders: Number(row.total_orders) || 0,
    total_value: roundMoney(Number(row.total_value) || 0),
  }));
  return { data };
}

/** `id` and `name` of the active store's live suppliers, for the order editor's choice. */
export function getActiveSuppliersForPO(): Promise<Array<{ id: string; name: string }>> {
  const suppliers = storeScope("s");
  return query<{ id: string; name: string }>(
    `SELECT s.id, s.name FROM suppliers s WHERE s._deleted = 0${suppliers.sql} ORDER BY s.name COLLATE NOCASE, s.rowid`,
    suppliers.params,
  );
}

/** What the store still owes the supplier over all its live orders; never below 0. */
export async function getSupplierOutstandingBalance(supplierId: string, tx?: Tx): Promise<number> {
  const [row] = await sqlFor(tx).query<{ debt: number | null }>(
    `SELECT SUM(${ORDER_DEBT_SQL}) AS debt FROM purchase_orders o WHERE o.supplier_id = ? AND o._deleted = 0`,
    [supplierId],
  );
  return Math.max(0, roundMoney(Number(row?.debt) || 0));
}

function supplierValues(fields: Partial<SupplierFields>): Record<string, string | number | null | undefined> {
  const { name, contact_person, phone, email, address, tax_id, payment_terms, rating, is_active } = fields;
  return { name, contact_person, phone, email, address, tax_id, payment_terms, rating, is_active };
}

/** Adds a supplier and answers its id; in `tx` when given. */
export function createSupplier(fields: SupplierFields, tx?: Tx): Promise<string> {
  const values = supplierValues(fields);
  return insert(
    "suppliers",
    {
      ...values,
      payment_terms: fields.payment_terms ?? 30,
      is_active: fields.is_active ?? 1,
    },
    { tx },
  );
}

export async function updateSupplier(id: string, fields: Partial<SupplierFields>): Promise<void> {
  await update("suppliers", id, supplierValues(fields));
}

export async function updateSupplierRating(id: string, rating: number): Promise<void> {
  await update("suppliers", id, { rating });
}

/** Soft-deletes the supplier; refused while the store still owes it money. */
export async function deleteSupplier(id: string): Promise<void> {
  if ((await getSupplierOutstandingBalance(id)) > 0) throw new Error(SUPPLIER_STILL_OWED_MESSAGE);
  await softDelete("suppliers", id);
}
