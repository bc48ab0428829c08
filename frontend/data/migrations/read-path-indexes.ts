/** Indexes of the read paths, created by the migration pass because older layouts lacked columns. */
export const READ_PATH_INDEXES: readonly string[] = [
  "CREATE INDEX IF NOT EXISTS idx_stock_batches_product_id ON stock_batches(product_id)",
  "CREATE INDEX IF NOT EXISTS idx_sale_items_sale_id ON sale_items(sale_id)",
  "CREATE INDEX IF NOT EXISTS idx_sale_items_store_id_product_id ON sale_items(store_id, product_id, created_at, quantity)",
  "CREATE INDEX IF NOT EXISTS idx_returns_sale_id ON returns(sale_id)",
  "CREATE INDEX IF NOT EXISTS idx_return_items_product_id ON return_items(product_id)",
  "CREATE INDEX IF NOT EXISTS idx_sales_customer_id ON sales(customer_id)",
  "CREATE INDEX IF NOT EXISTS idx_sales_created_at ON sales(created_at)",
  "CREATE INDEX IF NOT EXISTS idx_sales_store_id_created_at ON sales(store_id, created_at)",
  "CREATE INDEX IF NOT EXISTS idx_sales_transaction_date ON sales(transaction_date)",
  "CREATE INDEX IF NOT EXISTS idx_returns_created_at ON returns(created_at)",
  "CREATE INDEX IF NOT EXISTS idx_prescription_items_prescription_id ON prescription_items(prescription_id)",
  "CREATE INDEX IF NOT EXISTS idx_stock_movements_product_id ON stock_movements(product_id)",
  "CREATE INDEX IF NOT EXISTS idx_stock_movements_reference_id ON stock_movements(reference_id)",
  "CREATE INDEX IF NOT EXISTS idx_stock_movements_stock_batch_id ON stock_movements(stock_batch_id)",
  "CREATE INDEX IF NOT EXISTS idx_stock_movements_store_id_created_at ON stock_movements(store_id, created_at)",
  "CREATE INDEX IF NOT EXISTS idx_audit_logs_record_id ON audit_logs(record_id)",
  "CREATE INDEX IF NOT EXISTS idx_audit_logs_store_id_created_at ON audit_logs(store_id, created_at)",
  "CREATE INDEX IF NOT EXISTS idx_products_barcode ON products(barcode)",
  "CREATE INDEX IF NOT EXISTS idx_products_name ON products(name)",
  "CREATE INDEX IF NOT EXISTS idx_products_store_id_barcode ON products(store_id, barcode)",
  "CREATE INDEX IF NOT EXISTS idx_sync_queue_table_name_record_id ON _sync_queue(table_name, record_id)",
  "CREATE INDEX IF NOT EXISTS idx_sale_services_sale_id ON sale_services(sale_id)",
  "CREATE INDEX IF NOT EXISTS idx_return_services_return_id ON return_services(return_id)",
];

/**
 * Partial indexes over the rows the migration pass repairs on every open. They hold only rows that
 * still need the repair (normally none), so the pass finds its work without scanning large tables.
 * (A read-path index that leads with `store_id` is no help here: with every row in one store, the
 * planner's statistics make a full scan look cheaper.)
 */
export function repairIndexes(storeScopedTables: readonly string[]): string[] {
  return [
    ...storeScopedTables.map((table) => `CREATE INDEX IF NOT EXISTS idx_${table}_missing_store_id ON ${table}(store_id) WHERE store_id IS NULL`),
    "CREATE INDEX IF NOT EXISTS idx_stock_batches_missing_cost ON stock_batches(cost_price) WHERE cost_price IS NULL",
    "CREATE INDEX IF NOT EXISTS idx_products_unnormalised_name ON products(name) WHERE name <> LOWER(TRIM(name))",
  ];
}

/** The name a CREATE INDEX IF NOT EXISTS statement creates. */
export function createdIndexName(statement: string): string {
  return statement.split(/\s+/)[5];
}
