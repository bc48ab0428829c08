/**
 * A shop for the sale tests: a store with two stocked products, cart lines made from them, the
 * commit input for a cart, and row counts of every table to show that a refused sale wrote nothing.
 */
import { query } from "@/data/db";
import type { EngineName, TestDatabase } from "@/data/testing/test-database";
import { insert } from "@/data/writes";
import { addProduct, openShop, receiveBatch } from "@/stock/test-fixtures";
import { buildNewCartItem } from "./cart-lines";
import type { CartLine, CartProduct } from "./cart-types";
export { saleInput } from "./sale-input-fixture";

export interface Till {
  test: TestDatabase;
  /** 600 each, cost 400, 3 on the shelf. */
  amox: CartProduct;
  /** 400 each, cost 250, 40 on the shelf. */
  zinc: CartProduct;
}

export async function openTill(engine: EngineName): Promise<Till> {
  const test = await openShop(engine);
  const amoxId = await addProduct("amoxicillin");
  const zincId = await addProduct("zinc tablets");
  await receiveBatch(amoxId, { units: 3, cost: 400 });
  await receiveBatch(zincId, { units: 40, cost: 250 });
  return {
    test,
    amox: { id: amoxId, name: "amoxicillin", unit_price: 600, cost_price: 400, stock: 3 },
    zinc: { id: zincId, name: "zinc tablets", unit_price: 400, cost_price: 250, stock: 40 },
  };
}

export const lineOf = (product: CartProduct, quantity = 1): CartLine => buildNewCartItem(product, { quantity });

export function addCustomer(balance = 0, points = 0): Promise<string> {
  return insert("customers", { first_name: "ada", last_name: "obi", phone: "0803", outstanding_balance: balance, loyalty_points: points });
}

/** Rows per table, every table of the database. */
export async function rowCounts(except: readonly string[] = []): Promise<Record<string, number>> {
  const tables = await query<{ name: string }>(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
  );
  const counts: Record<string, number> = {};
  for (const { name } of tables) {
    if (except.includes(name)) continue;
    const [row] = await query<{ n: number }>(`SELECT COUNT(*) AS n FROM "${name}"`);
    counts[name] = Number(row.n);
  }
  return counts;
}

export async function saleRow(saleId: string): Promise<Record<string, unknown>> {
  const [row] = await query("SELECT * FROM sales WHERE id = ?", [saleId]);
  return row;
}

export async function customerBalance(customerId: string): Promise<number> {
  const [row] = await query<{ b: number }>("SELECT outstanding_balance AS b FROM customers WHERE id = ?", [customerId]);
  return Number(row.b);
}
