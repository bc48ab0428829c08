// The store the order editor benchmark opens: 20,000 active products with a batch each (so every
// one has a cost and stock), a pending immediate purchase of 200 lines and one of a single line.
import type Database from "better-sqlite3";
import { DEVICE_STORE_ID } from "../../e2e/lib/signed-in-device";

export const OFFERED_PRODUCTS = 20_000;
export const LONG_ORDER = { id: "a0a0a0a0-0000-4000-8000-000000000200", lines: 200 };
export const SHORT_ORDER = { id: "b0b0b0b0-0000-4000-8000-000000000001", lines: 1 };
export const LINE_CARTONS = 2;
const UNITS_PER_CARTON = 12;

const NAMES = ["amoxicillin", "paracetamol", "ibuprofen", "metformin", "lisinopril", "omeprazole", "ciprofloxacin", "vitamin c", "zinc sulfate", "artemether", "loratadine", "cetirizine"];
const STRENGTHS = ["100mg", "250mg", "500mg", "1g", "5ml", "10mg"];
const FORMS = ["tablet", "capsule", "syrup", "suspension", "injection"];

export const productId = (index: number) => `p-${String(index).padStart(5, "0")}`;
/** Unique, with the words a buyer types: "paracetamol 500mg tablet 01234". */
export const productName = (index: number) =>
  `${NAMES[index % NAMES.length]} ${STRENGTHS[Math.floor(index / NAMES.length) % STRENGTHS.length]} ${FORMS[index % FORMS.length]} ${String(index).padStart(5, "0")}`;
/** What a batch of the product cost per base unit. */
const unitCost = (index: number) => 50 + (index % 400);
/** The products on an order of `lines` lines, spread over the catalog. */
export const orderProducts = (lines: number) => Array.from({ length: lines }, (_, line) => line * 97 + 13);
/** A line's cost per carton, as the editor loads it. */
export const cartonCost = (index: number) => unitCost(index) * UNITS_PER_CARTON;

export function seedCatalog(db: Database.Database): void {
  const product = db.prepare(
    `INSERT INTO products (id, name, generic_name, barcode, units_per_bulk, base_unit, bulk_unit, selling_price, reorder_level, is_active, store_id, _deleted)
     VALUES (?, ?, ?, ?, ?, 'Tablet', 'Carton', ?, 10, 1, ?, 0)`,
  );
  const batch = db.prepare(
    "INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, is_active, created_at, store_id, _deleted) VALUES (?, ?, ?, ?, ?, 1, '2026-11-01T09:00:00.000Z', ?, 0)",
  );
  db.transaction(() => {
    for (let index = 0; index < OFFERED_PRODUCTS; index++) {
      const id = productId(index);
      product.run(id, productName(index), index % 3 === 0 ? NAMES[index % NAMES.length] : null, `615${String(index).padStart(10, "0")}`, UNITS_PER_CARTON, unitCost(index) * 1.4, DEVICE_STORE_ID);
      batch.run(`b-${id}`, id, `LOT-${index}`, 5 + (index % 90), unitCost(index), DEVICE_STORE_ID);
    }
    for (const order of [LONG_ORDER, SHORT_ORDER]) seedOrder(db, order.id, order.lines);
  })();
}

function seedOrder(db: Database.Database, orderId: string, lines: number): void {
  const products = orderProducts(lines);
  const total = products.reduce((sum, index) => sum + LINE_CARTONS * cartonCost(index), 0);
  db.prepare(
    `INSERT INTO purchase_orders (id, supplier_id, status, type, payment_status, amount_paid, total_amount, created_at, order_date, store_id, _deleted)
     VALUES (?, NULL, 'pending', 'immediate', 'unpaid', 0, ?, '2026-12-01T09:00:00.000Z', '2026-12-01T09:00:00.000Z', ?, 0)`,
  ).run(orderId, total, DEVICE_STORE_ID);
  const line = db.prepare(
    `INSERT INTO purchase_order_items (id, po_id, product_id, bulk_quantity, units_per_bulk, unit_cost, subtotal, quantity_received, created_at, store_id, _deleted)
     VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0)`,
  );
  products.forEach((index, position) => {
    const created = new Date(Date.parse("2026-12-01T09:00:00.000Z") + position * 1000).toISOString();
    line.run(`${orderId}-l${position}`, orderId, productId(index), LINE_CARTONS, UNITS_PER_CARTON, cartonCost(index), LINE_CARTONS * cartonCost(index), created, DEVICE_STORE_ID);
  });
}
