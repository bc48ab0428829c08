/**
 * Fills a demo store with a ready-to-show dataset through the record services, so every row is
 * stamped, audited and queued as if staff had entered it. Seeding stops at the first failure and
 * keeps what it already wrote; its answer names the refusal or the failure.
 */
import { addDays, format } from "date-fns";
import { createProduct } from "@/catalog/product-writes";
import { createCustomer } from "@/customers/customer-records";
import { generateId, getActiveStoreId, getCurrentUserId, query } from "@/data/db";
import { insert, update } from "@/data/writes";
import { DEMO_CASHIER_PIN } from "@/foundation/build/constants";
import { calculateProportionalRefund, calculateTax, roundMoney } from "@/foundation/money";
import { createUser } from "@/identity/staff/staff-records";
import { createSale, type SaleItemInput } from "@/pos/create-sale";
import { processSaleReturn } from "@/pos/sale-return";
import { PURCHASE_ORDER_STATUS } from "@/procurement/purchase-order-states";
import { createPurchaseOrder, updatePurchaseOrderStatus } from "@/procurement/purchase-orders";
import { receivePurchaseOrder } from "@/procurement/receiving";
import { createSupplier } from "@/procurement/suppliers";
import { saveExpense } from "@/reports/expenses/expense-records";
import { DEMO_CUSTOMERS, DEMO_EXPENSES, DEMO_PRODUCTS, DEMO_SALES, DEMO_SUPPLIER, type DemoPaymentMethod } from "./demo-catalog";

export type DemoSeedRefusal = "no_active_store" | "not_demo_store" | "not_empty";

export type DemoSeedResult = { success: true } | { success: false; refusal: DemoSeedRefusal } | { success: false; error: string };

export const DEMO_CASHIER_USERNAME = "demo_cashier";
export const DEMO_RETURN_REASON = "Customer changed mind";
const DAY_MS = 86_400_000;

const localDay = (date: Date) => format(date, "yyyy-MM-dd");

/** True when the active store holds no live products. */
export async function activeStoreIsEmpty(): Promise<boolean> {
  const [row] = await query<{ n: number }>("SELECT COUNT(*) AS n FROM products WHERE _deleted = 0 AND store_id = ?", [getActiveStoreId()]);
  return Number(row?.n ?? 0) === 0;
}

async function isDemoStore(storeId: string): Promise<boolean> {
  const [row] = await query<{ is_demo: unknown }>("SELECT is_demo FROM stores WHERE id = ?", [storeId]);
  return Number(row?.is_demo ?? 0) === 1;
}

async function ensureDemoCashier(storeId: string): Promise<void> {
  const [existing] = await query("SELECT id FROM users WHERE username = ? AND store_id = ? AND (_deleted = 0 OR _deleted IS NULL) LIMIT 1", [DEMO_CASHIER_USERNAME, storeId]);
  if (existing) return;
  await createUser({ first_name: "Demo", last_name: "Cashier", username: DEMO_CASHIER_USERNAME, role: "sales_staff", pin: DEMO_CASHIER_PIN, store_id: storeId });
}

/** The products, each naming its category: the store's category of that name, or a new one. */
async function seedCatalog(): Promise<string[]> {
  const productIds: string[] = [];
  for (const product of DEMO_PRODUCTS) {
    productIds.push(
      await createProduct({
        name: product.name,
        generic_name: product.generic_name,
        category_id: product.category,
        manufacturer: product.manufacturer,
        nafdac_number: product.nafdac_number,
        dosage_form: product.dosage_form,
        strength: product.strength,
        selling_price: product.selling_price,
        reorder_level: product.reorder_level,
        base_unit: product.base_unit,
        bulk_unit: product.bulk_unit,
        units_per_bulk: product.units_per_bulk,
        requires_prescription: product.requires_prescription,
      }),
    );
  }
  return productIds;
}

/** The catalogue's first order, received in full with lot numbers and expiry dates; then the two restock orders. */
async function seedPurchaseOrders(supplierId: string, productIds: readonly string[], now: Date): Promise<void> {
  const lines = DEMO_PRODUCTS.map((product, index) => ({
    product_id: productIds[index],
    bulk_quantity: product.initial_bulk,
    units_per_bulk: product.units_per_bulk,
    unit_cost: roundMoney(product.cost_price * product.units_per_bulk),
    reprice: false,
  }));
  const total = lines.reduce((sum, line) => sum + line.bulk_quantity * line.unit_cost, 0);
  const orderId = await createPurchaseOrder(supplierId, "Initial stock: full catalog restock", lines, "partial", Math.round(total * 0.35), localDay(addDays(now, 16)));
  const items = await query<{ id: string; product_id: string }>("SELECT id, product_id FROM purchase_order_items WHERE po_id = ? AND _deleted = 0", [orderId]);
  const year = now.getFullYear();
  await receivePurchaseOrder(
    orderId,
    items.map((item) => {
      const product = DEMO_PRODUCTS[productIds.indexOf(item.product_id)];
      return {
        po_item_id: item.id,
        product_id: item.product_id,
        cost_price: product.cost_price,
        lot_number: `${product.batch_code}-${year}`,
        expiry_date: localDay(addDays(now, product.expiry_offset_days)),
      };
    }),
  );

  const due = localDay(addDays(now, 30));
  for (const [index, sent] of [[6, false], [13, true]] as const) {
    const product = DEMO_PRODUCTS[index];
    const restock = await createPurchaseOrder(
      supplierId,
      `Restock: ${product.name}`,
      [{ product_id: productIds[index], bulk_quantity: 2, units_per_bulk: product.units_per_bulk, unit_cost: roundMoney(product.cost_price * product.units_per_bulk), reprice: false }],
      "unpaid",
      0,
      due,
    );
    if (sent) await updatePurchaseOrderStatus(restock, PURCHASE_ORDER_STATUS.sent);
  }
}

async function seedCustomers(): Promise<string[]> {
  const ids: string[] = [];
  for (const { loyalty_points, outstanding_balance, ...fields } of DEMO_CUSTOMERS) {
    const row = await createCustomer(fields);
    const id = String(row.id);
    await update("customers", id, { loyalty_points, outstanding_balance });
    ids.push(id);
  }
  return ids;
}

async function newestBatchOf(productId: string): Promise<string | null> {
  const [row] = await query<{ id: string }>(
    "SELECT id FROM stock_batches WHERE product_id = ? AND _deleted = 0 ORDER BY created_at DESC, id DESC LIMIT 1",
    [productId],
  );
  return row?.id ?? null;
}

function paymentDetails(method: DemoPaymentMethod, total: number): string | null {
  if (method !== "mixed") return null;
  const cash = roundMoney(total / 2);
  return JSON.stringify({ splits: [{ method: "cash", amount: cash }, { method: "transfer", amount: roundMoney(total - cash) }] });
}

async function seedSales(productIds: readonly string[], customerIds: readonly string[], now: Date): Promise<void> {
  const stamp = now.getTime();
  const userId = getCurrentUserId();
  for (const [index, demo] of DEMO_SALES.entries()) {
    const at = new Date(now.getTime() - demo.days_ago * DAY_MS).toISOString();
    const items: (SaleItemInput & { id: string; stock_batch_id: string | null })[] = [];
    for (const [productIndex, quantity] of demo.lines) {
      const product = DEMO_PRODUCTS[productIndex];
      items.push({
        id: generateId(),
        product_id: productIds[productIndex],
        stock_batch_id: await newestBatchOf(productIds[productIndex]),
        quantity,
        unit_price: product.selling_price,
        list_price: product.selling_price,
        cost_price: product.cost_price,
        total_price: roundMoney(product.selling_price * quantity),
        created_at: at,
      });
    }
    const subtotal = roundMoney(items.reduce((sum, item) => sum + Number(item.total_price), 0));
    const tax = calculateTax(subtotal, demo.tax_rate);
    const total = roundMoney(subtotal + tax);
    const credit = demo.method === "credit";
    const customerId = demo.customer === null ? null : customerIds[demo.customer];
    const points = customerId && !credit ? Math.floor(total / 100) : 0;
    const saleId = await createSale(
      {
        transaction_number: `DEMO-${stamp}-${index + 1}`,
        customer_id: customerId,
        user_id: userId,
        subtotal,
        tax_amount: tax,
        tax_percentage: demo.tax_rate,
        total_amount: total,
        amount_paid: credit ? 0 : total,
        payment_method: demo.method,
        payment_details: paymentDetails(demo.method, total),
        payment_status: credit ? "pending" : "completed",
        transaction_date: at,
        created_at: at,
        points_earned: points,
        points_redeemed: 0,
      },
      items,
    );
    for (const item of items) {
      if (item.stock_batch_id) await insert("sale_item_batches", { sale_item_id: item.id, stock_batch_id: item.stock_batch_id, quantity: item.quantity, created_at: at });
    }
    if (customerId && points > 0) await update("customers", customerId, { loyalty_points: DEMO_CUSTOMERS[demo.customer!].loyalty_points + points });
    if (demo.returned) await returnInFull(saleId, { subtotal, tax, total }, items, userId);
  }
}

async function returnInFull(
  saleId: string,
  money: { subtotal: number; tax: number; total: number },
  items: readonly (SaleItemInput & { id: string; stock_batch_id: string | null })[],
  userId: string | null,
): Promise<void> {
  const refund = calculateProportionalRefund({ itemsSubtotal: money.subtotal, saleSubtotal: money.subtotal, saleTaxAmount: money.tax, saleDiscountAmount: 0 });
  await processSaleReturn(
    { id: saleId, subtotal: money.subtotal, tax_amount: money.tax, discount_total: 0, discount_amount: 0, total_amount: money.total },
    userId,
    DEMO_RETURN_REASON,
    refund,
    items.map((item) => ({ saleItemId: item.id, quantity: item.quantity, discardQuantity: 0, discardReason: "" })),
    items.map((item) => ({
      id: item.id,
      product_id: item.product_id,
      quantity: item.quantity,
      unit_price: Number(item.unit_price),
      list_price: Number(item.list_price),
      cost_price: item.cost_price ?? null,
      stock_batch_id: item.stock_batch_id,
      returned_quantity: 0,
    })),
    [],
  );
}

async function seedExpenses(now: Date): Promise<void> {
  const userId = getCurrentUserId();
  for (const expense of DEMO_EXPENSES) {
    await saveExpense(
      {
        category: expense.category,
        description: expense.description,
        amount: expense.amount,
        date: localDay(new Date(now.getTime() - expense.days_ago * DAY_MS)),
        payment_method: expense.payment_method,
        notes: "",
        covers_months: expense.covers_months,
      },
      userId,
    );
  }
}

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : String(error));

/**
 * Seeds the active demo store. Without `force` a store that already has products is refused with
 * "not_empty"; with it, a further set is added beside what is there.
 */
export async function seedDemoData({ force = false, now = new Date() }: { force?: boolean; now?: Date } = {}): Promise<DemoSeedResult> {
  try {
    const storeId = getActiveStoreId();
    if (!storeId) return { success: false, refusal: "no_active_store" };
    const empty = await activeStoreIsEmpty();
    if (!(await isDemoStore(storeId))) return { success: false, refusal: "not_demo_store" };
    if (!empty && !force) return { success: false, refusal: "not_empty" };

    const supplierId = await createSupplier(DEMO_SUPPLIER);
    const productIds = await seedCatalog();
    await ensureDemoCashier(storeId);
    await seedPurchaseOrders(supplierId, productIds, now);
    const customerIds = await seedCustomers();
    await seedSales(productIds, customerIds, now);
    await seedExpenses(now);
    return { success: true };
  } catch (error) {
    return { success: false, error: messageOf(error) };
  }
}
