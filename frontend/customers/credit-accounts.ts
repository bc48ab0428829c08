/**
 * Customer credit accounts: what a customer owes the store and what they have spent there. The
 * balance is kept on the customer row by the writes that change it (sales on credit, payments,
 * returns), never recomputed from the sales.
 */
import { generateId, query, sqlFor, transaction, type Tx } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { insert, update } from "@/data/writes";
import { formatCurrency } from "@/foundation/format/currency";
import { calculateCreditSplitPortion, roundMoney, type PaymentSplit } from "@/foundation/money";
import { hasPermission, useSessionStore } from "@/identity";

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

export const PAYMENT_PERMISSION_MESSAGE = "You don't have permission to record customer payments.";
export const PAYMENT_AMOUNT_MESSAGE = "Enter a payment amount greater than 0.";
export const CUSTOMER_NOT_FOUND_MESSAGE = "Customer not found";

/** A payment may round the balance up by at most this much; a smaller remainder is written as 0. */
const SETTLE_TOLERANCE = 0.01;

export function overpaymentMessage(balance: number, currency?: string | null): string {
  return `Payment cannot exceed the outstanding balance of ${formatCurrency(balance, currency)}.`;
}

/** The balance left after a payment: a remainder of a cent or less is cleared. */
export function balanceAfterPayment(balance: number, amount: number): number {
  const left = balance - amount;
  return left <= SETTLE_TOLERANCE ? 0 : roundMoney(left);
}

type OpenSale = {
  id: string;
  total_amount: number;
  amount_paid: number | null;
  payment_status: string;
};

const KEEPS_STATUS = new Set(["refunded", "partially_refunded"]);

/** The customer's sales in the active store that still owe money, oldest first. */
function openCreditSales(customerId: string, tx: Tx): Promise<OpenSale[]> {
  const store = activeStoreFilter("s");
  return tx.query<OpenSale>(
    `SELECT s.id, s.total_amount, s.amount_paid, s.payment_status FROM sales s
     WHERE s.customer_id = ? AND s._deleted = 0${store.sql}
       AND (s.payment_status IN ('pending', 'partial')
         OR (s.payment_status IN ('refunded', 'partially_refunded') AND s.payment_method IN ('credit', 'mixed')))
     ORDER BY s.created_at ASC, s.rowid ASC`,
    [customerId, ...store.params],
  );
}

/** Spreads `amount` over the open sales, oldest first; what no sale absorbs only lowers the balance. */
async function settleSales(customerId: string, amount: number, correlationId: string, tx: Tx): Promise<void> {
  let remaining = amount;
  for (const sale of await openCreditSales(customerId, tx)) {
    if (remaining <= 0) break;
    const total = Number(sale.total_amount) || 0;
    const paid = Number(sale.amount_paid) || 0;
    const due = total - paid;
    if (due <= 0) continue;
    const applied = Math.min(due, remaining);
    const newPaid = roundMoney(paid + applied);
    const status = KEEPS_STATUS.has(sale.payment_status)
      ? sale.payment_status
      : newPaid >= total - SETTLE_TOLERANCE
        ? "completed"
        : "partial";
    await update("sales", sale.id, { amount_paid: newPaid, payment_status: status }, { correlationId, tx });
    remaining -= applied;
  }
}

/**
 * Records money received from a customer and settles their open sales oldest first, all in one
 * transaction; answers the new balance. Refused, writing nothing, for a user without
 * `manage_customers`, an amount that is not above 0, or more than the balance.
 */
export async function recordCustomerPayment(
  customerId: string,
  amount: number,
  paymentMethod: string,
  notes?: string | null,
): Promise<number> {
  const { user, permissionGroup } = useSessionStore.getState();
  if (!hasPermission(user, permissionGroup, "manage_customers")) throw new Error(PAYMENT_PERMISSION_MESSAGE);
  if (typeof amount !== "number" || !Number.isFinite(amount) || amount <= 0) throw new Error(PAYMENT_AMOUNT_MESSAGE);

  const paymentId = generateId();
  return transaction(async (tx) => {
    const [account] = await getCustomerBalance(customerId, tx);
    if (!account) throw new Error(CUSTOMER_NOT_FOUND_MESSAGE);
    if (amount > account.balance + SETTLE_TOLERANCE) throw new Error(overpaymentMessage(account.balance));
    const options = { correlationId: paymentId, tx };
    await insert(
      "customer_payments",
      {
        id: paymentId,
        customer_id: customerId,
        amount,
        payment_method: paymentMethod,
        notes: notes?.trim() ? notes.trim() : null,
        payment_date: new Date().toISOString(),
      },
      options,
    );
    const balance = balanceAfterPayment(account.balance, amount);
    await update("customers", customerId, { outstanding_balance: balance }, options);
    await settleSales(customerId, amount, paymentId, tx);
    return balance;
  });
}

type RefundedSale = {
  customer_id: string | null;
  payment_method: string | null;
  total_amount: number | null;
  amount_paid: number | null;
  payment_details: string | null;
};

/**
 * The share of a sale that went on the customer's account: all of a credit sale; of a mixed one, its
 * credit splits as the commit put them on the account (at most the total less the other splits)
 * over the total. The details may be the split list itself or an object holding `splits`.
 */
function creditShare(sale: RefundedSale): number {
  if (sale.payment_method === "credit") return 1;
  if (sale.payment_method !== "mixed") return 0;
  const total = Number(sale.total_amount) || 0;
  if (total <= 0) return 0;
  let splits: unknown;
  try {
    const details: unknown = JSON.parse(sale.payment_details ?? "{}");
    splits = Array.isArray(details) ? details : (details as { splits?: unknown } | null)?.splits;
  } catch {
    return 0;
  }
  if (!Array.isArray(splits)) return 0;
  const parts = splits
    .filter((split): split is { method?: unknown; amount?: unknown } => typeof split === "object" && split !== null)
    .map((split) => ({ method: split.method as PaymentSplit["method"], amount: Number(split.amount) || 0 }));
  return calculateCreditSplitPortion(parts, total) / total;
}

/**
 * A return's credit step, run inside the return's transaction `tx`: the credit part of the refund
 * first cancels what the sale still owes (added to its `amount_paid`), and the rest lowers the
 * customer's balance, never below 0.
 */
export async function applyReturnToCreditAccount(
  saleId: string,
  refund: number,
  options: { correlationId?: string | null },
  tx: Tx,
): Promise<void> {
  const [sale] = await tx.query<RefundedSale>(
    "SELECT customer_id, payment_method, total_amount, amount_paid, payment_details FROM sales WHERE id = ?",
    [saleId],
  );
  if (!sale?.customer_id) return;
  const credit = Math.max(0, refund) * creditShare(sale);
  if (credit <= 0) return;
  const writeOptions = { correlationId: options.correlationId ?? saleId, tx };
  const paid = Number(sale.amount_paid) || 0;
  const cancelled = Math.min(Math.max(0, (Number(sale.total_amount) || 0) - paid), credit);
  if (cancelled > 0) await update("sales", saleId, { amount_paid: roundMoney(paid + cancelled) }, writeOptions);
  const [account] = await getCustomerBalance(sale.customer_id, tx);
  const balance = account?.balance ?? 0;
  const extra = Math.min(Math.max(0, balance - cancelled), credit - cancelled);
  await update("customers", sale.customer_id, { outstanding_balance: Math.max(0, roundMoney(balance - (cancelled + extra))) }, writeOptions);
}
