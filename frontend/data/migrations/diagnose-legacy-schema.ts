/**
 * A read-only support diagnostic: what of the older layouts is still present on this device, and
 * whether the migration steps kept for such devices still have work here.
 */
import { STORE_SCOPED_TABLES } from "../store-scoped-tables";
import type { MigrationAdapter } from "./adapters";
import { requiresSupplier, storedCreateStatement } from "./run-schema-migrations";

export interface RetirableStep {
  ok: boolean;
  reason: string;
}

export interface LegacySchemaDiagnosis {
  clean: boolean;
  findings: string[];
  retirable: {
    relaxPurchaseOrdersSupplierIdNullable: RetirableStep;
    backfillStoreIdOnLegacyRows: RetirableStep;
  };
}

const LEGACY_TABLES = ["medicines", "vendors", "stock_batch", "store_profile"];
const MEDICINE_ID_TABLES = [
  "stock_batches",
  "sale_items",
  "stock_movements",
  "purchase_order_items",
  "prescription_items",
  "return_items",
];
const SCOPED_USERNAME = /UNIQUE\s*\(\s*store_id\s*,\s*username\s*\)/i;

export async function diagnoseLegacySchemaWith(db: MigrationAdapter): Promise<LegacySchemaDiagnosis> {
  const tables = new Set((await db.all("SELECT name FROM sqlite_master WHERE type = 'table'")).map((r) => String(r.name)));
  const columnsOf = async (table: string) =>
    tables.has(table) ? new Set((await db.all(`PRAGMA table_info(${table})`)).map((r) => String(r.name))) : new Set<string>();
  const count = async (sql: string) => Number((await db.all(sql))[0]?.n ?? 0);
  const findings: string[] = [];

  for (const table of LEGACY_TABLES) {
    if (tables.has(table)) findings.push(`Legacy table "${table}" still exists (should have been renamed).`);
  }
  for (const table of MEDICINE_ID_TABLES) {
    if ((await columnsOf(table)).has("medicine_id")) findings.push(`"${table}.medicine_id" still exists (should be product_id).`);
  }
  if ((await columnsOf("sale_items")).has("inventory_id")) {
    findings.push(`"sale_items.inventory_id" still exists (should be stock_batch_id).`);
  }
  if ((await columnsOf("purchase_orders")).has("vendor_id")) {
    findings.push(`"purchase_orders.vendor_id" still exists (should be supplier_id only).`);
  }
  if ((await columnsOf("products")).has("stock_quantity")) {
    const unmigrated = await count(
      "SELECT COUNT(*) AS n FROM products p WHERE p.stock_quantity > 0 AND NOT EXISTS " +
        "(SELECT 1 FROM stock_batches b WHERE b.product_id = p.id AND b.batch_number = 'INITIAL')",
    );
    findings.push(
      unmigrated > 0
        ? `"products.stock_quantity" still exists with ${unmigrated} row(s) not yet migrated to stock_batches (needs a manual fix).`
        : `"products.stock_quantity" still exists but is fully migrated (dead column, not a blocker).`,
    );
  }
  let storeLessRows = 0;
  for (const table of STORE_SCOPED_TABLES) {
    if (!(await columnsOf(table)).has("store_id")) continue;
    const rows = await count(`SELECT COUNT(*) AS n FROM ${table} WHERE store_id IS NULL`);
    storeLessRows += rows;
    if (rows > 0) findings.push(`"${table}" has ${rows} row(s) with no store_id (backfill hasn't run or table predates it).`);
  }
  const usersStatement = tables.has("users") ? await storedCreateStatement(db, "users") : null;
  if (usersStatement && !SCOPED_USERNAME.test(usersStatement)) {
    findings.push(`"users" still has the old bare-username UNIQUE constraint instead of UNIQUE(store_id, username).`);
  }
  const ordersStatement = tables.has("purchase_orders") ? await storedCreateStatement(db, "purchase_orders") : null;
  const supplierRequired = ordersStatement !== null && requiresSupplier(ordersStatement);
  if (supplierRequired) {
    findings.push(`"purchase_orders.supplier_id" is still TEXT NOT NULL: an immediate purchase without a supplier would fail.`);
  }

  return {
    clean: findings.length === 0,
    findings,
    retirable: {
      relaxPurchaseOrdersSupplierIdNullable:
        ordersStatement === null
          ? { ok: false, reason: "Inconclusive: there is no purchase_orders table on this device." }
          : supplierRequired
            ? { ok: false, reason: "purchase_orders.supplier_id is still NOT NULL here; the rebuild still has work." }
            : { ok: true, reason: "purchase_orders.supplier_id is already nullable here." },
      backfillStoreIdOnLegacyRows:
        storeLessRows === 0
          ? {
              ok: true,
              reason:
                "No store-scoped row lacks store_id. The backfill still re-runs on every open as a safety net for writes that miss store_id.",
            }
          : {
              ok: false,
              reason: `${storeLessRows} store-scoped row(s) lack store_id. The backfill re-runs on every open as a safety net for writes that miss store_id.`,
            },
    },
  };
}
