// The reports' shop for tests: one year's sale, return, rent and bills, written through the record
// writes, so every report and the analysis read the same figures.
import { execute } from "@/data/db";
import { insert } from "@/data/writes";
import { addProduct, receiveBatch, STORE_ID } from "@/stock/test-fixtures";
import { SPOT_SOURCING_EXPENSE_CATEGORY } from "./expense-spread";

/** The local time `hour`:00 of `day`, as ISO UTC. */
export const at = (day: string, hour = 10) => new Date(`${day}T${String(hour).padStart(2, "0")}:00:00`).toISOString();

/**
 * S1 sells 5 × P at 200 (tax 75) on 10 January; R1 refunds 215 of it on 5 February and puts one
 * unit back at its cost of 120; rent of 120,000 covers twelve months from 15 January; a spot
 * sourcing payout and a plain utilities bill. Bola bought once in 2023; "=cmd" never did.
 */
export async function seedShop() {
  await execute("INSERT INTO users (id, first_name, last_name, username, role, store_id) VALUES ('cashier-1', 'Ada', 'Obi ', 'ada', 'sales_staff', ?)", [STORE_ID]);
  const category = await insert("categories", { name: "analgesics" });
  const product = await insert("products", { name: "paracetamol", selling_price: 200, category_id: category, reorder_level: 5 });
  const batch = await receiveBatch(product, { units: 10, cost: 120, expiry: "2026-01-31" });
  const empty = await addProduct("zinc syrup");
  await receiveBatch(empty, { units: 0, cost: 90, expiry: "2025-06-30" });

  const s1 = await insert("sales", {
    transaction_number: "TXN-S1",
    user_id: "cashier-1",
    subtotal: 1000,
    tax_amount: 75,
    discount_total: 0,
    total_amount: 1075,
    payment_method: "cash",
    payment_status: "completed",
    transaction_date: at("2024-01-10"),
  });
  await insert("sale_items", { sale_id: s1, product_id: product, quantity: 5, unit_price: 200, total_price: 1000, cost_price: 120 });
  const r1 = await insert("returns", { sale_id: s1, user_id: "cashier-1", total_refunded: 215, reason: "damaged", created_at: at("2024-02-05") });
  await insert("return_items", { return_id: r1, product_id: product, quantity: 1, unit_price: 215, subtotal: 215 });
  await insert("stock_movements", {
    stock_batch_id: batch,
    product_id: product,
    movement_type: "return",
    quantity: 1,
    unit_cost: 120,
    total_cost: 120,
    reference_type: "return",
    reference_id: r1,
    reason: "Customer return",
    movement_date: at("2024-02-05"),
  });

  const bola = await insert("customers", { first_name: "Bola", last_name: "Ade", phone: "0801", loyalty_points: 12, outstanding_balance: 0, credit_limit: 5000 });
  await insert("customers", { first_name: "=cmd", last_name: null, phone: "0802" });
  const s2 = await insert("sales", { transaction_number: "TXN-S2", customer_id: bola, subtotal: 500, total_amount: 500, payment_method: "card", transaction_date: at("2023-12-20") });
  await insert("returns", { sale_id: s2, user_id: "cashier-1", total_refunded: 100, reason: "changed mind", created_at: at("2023-12-21") });

  const expense = (fields: Record<string, string | number | null>) => insert("expenses", { payment_method: "cash", user_id: "cashier-1", ...fields });
  await expense({ category: "Rent", description: "Shop rent", amount: 120000, date: "2024-01-15", covers_months: 12 });
  await expense({ category: SPOT_SOURCING_EXPENSE_CATEGORY, description: "Bought in for a sale", amount: 5000, date: "2024-01-10" });
  await expense({ category: "Utilities", description: "Power", vendor_name: "=Grid", amount: 3000, date: "2024-03-10", reference_number: "U-3" });
  return { product, batch };
}

