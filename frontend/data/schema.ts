/**
 * The base schema of the device database.
 *
 * `SCHEMA_SQL` runs on every open. It only creates what every earlier layout of a table already
 * had, so it never fails on an older database; columns and indexes that later versions introduced
 * are added by the migration pass (`migrations/run-schema-migrations.ts`).
 *
 * The host engine splits the text at every ";" and runs the pieces one by one, so no ";" may appear
 * inside a statement, default or comment, and a comment always opens a statement (a piece holding
 * only a comment would be an empty statement).
 */

/** Every table the schema creates, in creation order. */
export const SCHEMA_TABLES = [
  "products",
  "stock_batches",
  "categories",
  "customers",
  "sales",
  "sale_items",
  "sale_item_batches",
  "prescriptions",
  "prescription_items",
  "returns",
  "return_items",
  "_sync_queue",
  "_sync_state",
  "_pending_stock_deltas",
  "_pending_command_results",
  "_sync_conflicts",
  "customer_payments",
  "stores",
  "expenses",
  "users",
  "audit_logs",
  "purchase_orders",
  "purchase_order_items",
  "suppliers",
  "stock_audits",
  "stock_audit_drafts",
  "stock_adjustment_drafts",
  "held_transactions",
  "loyalty_transactions",
  "loyalty_tiers",
  "loyalty_redemption_options",
  "feedback",
  "stock_movements",
  "payment_accounts",
  "permission_groups",
  "requested_products",
  "supplier_payments",
  "services",
  "sale_services",
  "return_services",
] as const;

export type TableName = (typeof SCHEMA_TABLES)[number];

/** The four bookkeeping columns of a synced table, in their usual order. */
const BOOKKEEPING = `_version INTEGER DEFAULT 1,
  _synced INTEGER DEFAULT 0,
  _synced_at TEXT,
  _deleted INTEGER DEFAULT 0`;

/** The service tables, also created on their own by the migration pass. */
export const SERVICES_TABLE_SQL = `CREATE TABLE IF NOT EXISTS services (
  id TEXT PRIMARY KEY,
  store_id TEXT,
  name TEXT NOT NULL,
  code TEXT,
  description TEXT,
  category TEXT,
  price REAL DEFAULT 0,
  is_active INTEGER DEFAULT 1,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
)`;

export const SALE_SERVICES_TABLE_SQL = `CREATE TABLE IF NOT EXISTS sale_services (
  id TEXT PRIMARY KEY,
  store_id TEXT,
  sale_id TEXT NOT NULL,
  service_id TEXT,
  service_name TEXT NOT NULL,
  quantity INTEGER DEFAULT 1,
  unit_price REAL DEFAULT 0,
  total_price REAL DEFAULT 0,
  notes TEXT,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
)`;

export const RETURN_SERVICES_TABLE_SQL = `CREATE TABLE IF NOT EXISTS return_services (
  id TEXT PRIMARY KEY,
  store_id TEXT,
  return_id TEXT NOT NULL,
  sale_service_id TEXT,
  quantity INTEGER DEFAULT 1,
  refund_amount REAL DEFAULT 0,
  reason TEXT,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
)`;

/** The pull-window table keyed by store, also the target layout of the migration's rebuild. */
export function syncStateTableSql(name: string): string {
  return `CREATE TABLE IF NOT EXISTS ${name} (
  store_id TEXT NOT NULL DEFAULT '',
  table_name TEXT NOT NULL,
  last_synced_at TEXT,
  server_cursor TEXT,
  rewind_count INTEGER NOT NULL DEFAULT 0,
  rewound_from TEXT,
  PRIMARY KEY (store_id, table_name)
)`;
}

export const SCHEMA_SQL = `
-- Catalog and stock
CREATE TABLE IF NOT EXISTS products (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  generic_name TEXT,
  category_id TEXT,
  manufacturer TEXT,
  nafdac_number TEXT,
  dosage_form TEXT,
  strength TEXT,
  pack_size TEXT,
  unit_of_measure TEXT,
  description TEXT,
  indications TEXT,
  contraindications TEXT,
  side_effects TEXT,
  storage_conditions TEXT,
  selling_price REAL DEFAULT 0,
  markup_percentage REAL DEFAULT 0,
  reorder_level INTEGER DEFAULT 10,
  requires_prescription INTEGER DEFAULT 0,
  is_controlled INTEGER DEFAULT 0,
  is_active INTEGER DEFAULT 1,
  show_online INTEGER DEFAULT 1,
  barcode TEXT,
  base_unit TEXT DEFAULT 'Unit',
  bulk_unit TEXT,
  units_per_bulk INTEGER DEFAULT 1,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS stock_batches (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL,
  batch_number TEXT,
  expiry_date TEXT,
  quantity INTEGER DEFAULT 0,
  cost_price REAL,
  supplier_id TEXT,
  manufacture_date TEXT,
  location TEXT,
  is_active INTEGER DEFAULT 1,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
);

CREATE INDEX IF NOT EXISTS idx_stock_batches_product_id ON stock_batches(product_id);

CREATE TABLE IF NOT EXISTS categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  parent_id TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS customers (
  id TEXT PRIMARY KEY,
  first_name TEXT NOT NULL,
  last_name TEXT,
  email TEXT,
  phone TEXT,
  address TEXT,
  date_of_birth TEXT,
  gender TEXT,
  allergies TEXT,
  medical_conditions TEXT,
  credit_limit REAL DEFAULT 0,
  outstanding_balance REAL DEFAULT 0,
  loyalty_points INTEGER DEFAULT 0,
  notes TEXT,
  is_active INTEGER DEFAULT 1,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
);

-- Sales
CREATE TABLE IF NOT EXISTS sales (
  id TEXT PRIMARY KEY,
  transaction_number TEXT UNIQUE NOT NULL,
  customer_id TEXT,
  user_id TEXT,
  prescription_id TEXT,
  subtotal REAL NOT NULL,
  tax_amount REAL DEFAULT 0,
  discount_total REAL DEFAULT 0,
  total_amount REAL NOT NULL,
  amount_paid REAL DEFAULT 0,
  change_given REAL DEFAULT 0,
  payment_method TEXT,
  payment_details TEXT,
  payment_status TEXT DEFAULT 'completed',
  transaction_date TEXT,
  notes TEXT,
  tax_percentage REAL DEFAULT 0,
  discount_percentage REAL DEFAULT 0,
  discount_amount REAL DEFAULT 0,
  discount_type TEXT DEFAULT 'fixed',
  points_earned REAL DEFAULT 0,
  points_redeemed REAL DEFAULT 0,
  receipt_printed INTEGER DEFAULT 0,
  is_reseller_sale INTEGER DEFAULT 0,
  markup_type TEXT DEFAULT 'reseller',
  reseller_commission_percentage REAL DEFAULT 0,
  reseller_commission_amount REAL DEFAULT 0,
  reseller_markup_amount REAL DEFAULT 0,
  reseller_commission_redeemed INTEGER DEFAULT 0,
  reseller_commission_redeemed_amount REAL DEFAULT 0,
  reseller_commission_claim_type TEXT,
  reseller_commission_redeemed_at TEXT,
  reseller_commission_redeemed_by TEXT,
  reseller_commission_owed_back REAL,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS sale_items (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  stock_batch_id TEXT,
  quantity INTEGER NOT NULL,
  unit_price REAL NOT NULL,
  list_price REAL,
  cost_price REAL DEFAULT 0,
  discount_amount REAL DEFAULT 0,
  total_price REAL NOT NULL,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS sale_item_batches (
  id TEXT PRIMARY KEY,
  sale_item_id TEXT NOT NULL,
  stock_batch_id TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

-- Prescriptions
CREATE TABLE IF NOT EXISTS prescriptions (
  id TEXT PRIMARY KEY,
  prescription_number TEXT,
  customer_id TEXT,
  user_id TEXT,
  patient_name TEXT,
  patient_phone TEXT,
  patient_age INTEGER,
  doctor_name TEXT,
  doctor_license TEXT,
  status TEXT DEFAULT 'pending',
  priority TEXT DEFAULT 'normal',
  insurance TEXT,
  total_cost REAL DEFAULT 0,
  notes TEXT,
  issued_at TEXT,
  dispensed_at TEXT,
  created_at TEXT,
  updated_at TEXT,
  deleted_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS prescription_items (
  id TEXT PRIMARY KEY,
  prescription_id TEXT NOT NULL,
  product_name TEXT NOT NULL,
  strength TEXT,
  dosage TEXT,
  quantity INTEGER,
  instructions TEXT,
  cost REAL DEFAULT 0,
  unit_cost REAL DEFAULT 0,
  refills_authorized INTEGER DEFAULT 0,
  refills_used INTEGER DEFAULT 0,
  refill_interval_days INTEGER DEFAULT 30,
  next_refill_date TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING},
  FOREIGN KEY (prescription_id) REFERENCES prescriptions(id)
);

-- Returns
CREATE TABLE IF NOT EXISTS returns (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  reason TEXT,
  total_refunded REAL DEFAULT 0,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS return_items (
  id TEXT PRIMARY KEY,
  return_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  unit_price REAL NOT NULL,
  subtotal REAL NOT NULL,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING},
  FOREIGN KEY (return_id) REFERENCES returns(id)
);

-- Sync engine (device-local)
CREATE TABLE IF NOT EXISTS _sync_queue (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  operation TEXT NOT NULL,
  payload TEXT,
  created_at TEXT NOT NULL,
  retry_count INTEGER DEFAULT 0,
  last_error TEXT,
  next_retry_at TEXT
);

${syncStateTableSql("_sync_state")};

CREATE TABLE IF NOT EXISTS _pending_stock_deltas (
  movement_id TEXT PRIMARY KEY,
  stock_batch_id TEXT NOT NULL,
  quantity REAL NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS _pending_command_results (
  command_id TEXT PRIMARY KEY,
  status TEXT NOT NULL,
  result TEXT,
  recorded_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS _sync_conflicts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  table_name TEXT NOT NULL,
  record_id TEXT NOT NULL,
  reason TEXT NOT NULL,
  fields TEXT,
  detected_at TEXT NOT NULL,
  resolved_at TEXT
);

CREATE INDEX IF NOT EXISTS idx_sync_conflicts_unresolved ON _sync_conflicts(table_name, record_id, resolved_at);

-- Customers, stores and people
CREATE TABLE IF NOT EXISTS customer_payments (
  id TEXT PRIMARY KEY,
  customer_id TEXT NOT NULL,
  amount REAL NOT NULL,
  payment_method TEXT,
  notes TEXT,
  payment_date TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING},
  FOREIGN KEY (customer_id) REFERENCES customers(id)
);

CREATE TABLE IF NOT EXISTS stores (
  id TEXT PRIMARY KEY,
  name TEXT,
  store_slug TEXT UNIQUE,
  store_slug_changed_at TEXT,
  storefront_dirty_at TEXT,
  paystack_subaccount_code TEXT,
  paystack_subaccount_country TEXT,
  paystack_bank_code TEXT,
  paystack_account_number_last4 TEXT,
  paystack_fee_dirty_at TEXT,
  store_type TEXT DEFAULT 'store',
  device_id TEXT UNIQUE,
  user_id TEXT,
  location TEXT,
  address TEXT,
  phone TEXT,
  email TEXT,
  logo_url TEXT,
  currency TEXT DEFAULT 'NGN',
  vat_percentage REAL DEFAULT 0,
  is_initialized INTEGER DEFAULT 0,
  theme TEXT DEFAULT 'default',
  pcn_license TEXT,
  registration_number TEXT,
  tax_number TEXT,
  reseller_commission_percentage REAL DEFAULT 0,
  receipt_header TEXT,
  receipt_footer TEXT,
  receipt_tagline TEXT,
  show_logo_on_receipt INTEGER DEFAULT 1,
  receipt_logo_position TEXT DEFAULT 'above',
  show_contact_on_receipt INTEGER DEFAULT 1,
  show_phone_on_receipt INTEGER DEFAULT 1,
  show_address_on_receipt INTEGER DEFAULT 1,
  show_barcode_on_receipt INTEGER DEFAULT 1,
  hide_powered_by INTEGER DEFAULT 0,
  low_stock_warning INTEGER DEFAULT 1,
  expiry_warning INTEGER DEFAULT 1,
  expiry_warning_days INTEGER DEFAULT 90,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING},
  auto_sync_enabled INTEGER DEFAULT 1,
  auto_sync_interval INTEGER DEFAULT 30,
  show_retail_suggestions INTEGER DEFAULT 0,
  require_payment_account INTEGER DEFAULT 0,
  enabled_payment_methods TEXT DEFAULT '["cash","card","transfer","credit","mixed"]',
  online_store_enabled INTEGER DEFAULT 0,
  custom_units TEXT DEFAULT '[]',
  is_demo INTEGER DEFAULT 0,
  require_sale_notes INTEGER DEFAULT 0,
  display_stock_levels INTEGER DEFAULT 1,
  loyalty_program_enabled INTEGER DEFAULT 1,
  loyalty_points_per_currency REAL DEFAULT 0.01,
  uppercase_display_enabled INTEGER DEFAULT 1,
  loyalty_defaults_seeded_at TEXT,
  permission_groups_seeded_at TEXT,
  permission_catalog_version INTEGER,
  staff_can_request_transfers INTEGER DEFAULT 0,
  markup_sales_enabled INTEGER DEFAULT 0,
  allow_sale_without_stock INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS expenses (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  category TEXT NOT NULL,
  description TEXT,
  amount REAL NOT NULL,
  date TEXT NOT NULL,
  payment_method TEXT,
  vendor_name TEXT,
  reference_number TEXT,
  notes TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING},
  store_id TEXT,
  covers_months INTEGER
);

CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  first_name TEXT,
  last_name TEXT,
  username TEXT,
  email TEXT UNIQUE,
  pin TEXT,
  role TEXT DEFAULT 'staff',
  store_id TEXT,
  is_active INTEGER DEFAULT 1,
  auto_lock_duration INTEGER DEFAULT 5,
  permission_group_id TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING},
  UNIQUE(store_id, username)
);

CREATE TABLE IF NOT EXISTS audit_logs (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  store_id TEXT,
  action TEXT,
  table_name TEXT,
  record_id TEXT,
  details TEXT,
  correlation_id TEXT,
  occurrence_count INTEGER DEFAULT 1,
  last_occurred_at TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

-- Purchasing
CREATE TABLE IF NOT EXISTS purchase_orders (
  id TEXT PRIMARY KEY,
  order_number TEXT,
  supplier_id TEXT,
  ordered_by TEXT,
  order_date TEXT,
  status TEXT DEFAULT 'pending',
  type TEXT DEFAULT 'standard',
  payment_status TEXT DEFAULT 'unpaid',
  amount_paid REAL DEFAULT 0,
  due_date TEXT,
  total_amount REAL DEFAULT 0,
  notes TEXT,
  created_at TEXT,
  received_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS purchase_order_items (
  id TEXT PRIMARY KEY,
  po_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  bulk_quantity INTEGER NOT NULL,
  quantity_received INTEGER DEFAULT 0,
  units_per_bulk INTEGER NOT NULL,
  unit_cost REAL NOT NULL,
  subtotal REAL NOT NULL,
  selling_price REAL,
  cost_price_override REAL,
  lot_number TEXT,
  expiry_date TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS suppliers (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  contact_person TEXT,
  phone TEXT,
  email TEXT,
  address TEXT,
  tax_id TEXT,
  payment_terms INTEGER DEFAULT 30,
  rating REAL DEFAULT 0,
  is_active INTEGER DEFAULT 1,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

-- Counts, drafts and parked carts
CREATE TABLE IF NOT EXISTS stock_audits (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL,
  expected_quantity INTEGER NOT NULL,
  actual_quantity INTEGER NOT NULL,
  difference INTEGER NOT NULL,
  expected_cost_price REAL,
  actual_cost_price REAL,
  cost_price_difference REAL,
  expected_selling_price REAL,
  actual_selling_price REAL,
  selling_price_difference REAL,
  notes TEXT,
  user_id TEXT NOT NULL,
  status TEXT DEFAULT 'pending',
  reconciled_at TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS stock_audit_drafts (
  store_id TEXT PRIMARY KEY,
  user_id TEXT,
  items_json TEXT NOT NULL,
  updated_at TEXT
);

CREATE TABLE IF NOT EXISTS stock_adjustment_drafts (
  store_id TEXT PRIMARY KEY,
  user_id TEXT,
  draft_json TEXT NOT NULL,
  updated_at TEXT
);

CREATE TABLE IF NOT EXISTS held_transactions (
  id TEXT PRIMARY KEY,
  customer_id TEXT,
  customer_name TEXT,
  items_json TEXT NOT NULL,
  total_amount REAL NOT NULL,
  discount REAL DEFAULT 0,
  discount_type TEXT,
  is_reseller_sale INTEGER DEFAULT 0,
  markup_type TEXT,
  notes TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

-- Loyalty
CREATE TABLE IF NOT EXISTS loyalty_transactions (
  id TEXT PRIMARY KEY,
  customer_id TEXT NOT NULL,
  points REAL NOT NULL,
  type TEXT NOT NULL,
  transaction_id TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS loyalty_tiers (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  store_id TEXT,
  name TEXT NOT NULL,
  min_spend REAL DEFAULT 0,
  points_multiplier REAL DEFAULT 1,
  benefits TEXT,
  color TEXT DEFAULT 'bg-gray-400',
  sort_order INTEGER DEFAULT 0,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS loyalty_redemption_options (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  store_id TEXT,
  label TEXT NOT NULL,
  points_cost REAL DEFAULT 0,
  discount_value REAL DEFAULT 0,
  description TEXT,
  icon_key TEXT DEFAULT 'tag',
  is_active INTEGER DEFAULT 1,
  sort_order INTEGER DEFAULT 0,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

-- Feedback and crash records keep their bookkeeping columns in an older order
CREATE TABLE IF NOT EXISTS feedback (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  type TEXT NOT NULL,
  content TEXT NOT NULL,
  contact_email TEXT,
  status TEXT DEFAULT 'pending',
  fingerprint TEXT,
  occurrence_count INTEGER DEFAULT 1,
  last_occurred_at TEXT,
  created_at TEXT,
  updated_at TEXT,
  _version INTEGER DEFAULT 1,
  _deleted INTEGER DEFAULT 0,
  _synced INTEGER DEFAULT 0,
  _synced_at TEXT
);

-- The signed stock ledger
CREATE TABLE IF NOT EXISTS stock_movements (
  id TEXT PRIMARY KEY,
  stock_batch_id TEXT,
  product_id TEXT NOT NULL,
  movement_type TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  unit_cost REAL,
  total_cost REAL,
  reference_id TEXT,
  reference_type TEXT,
  reason TEXT,
  performed_by TEXT,
  movement_date TEXT,
  status TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS payment_accounts (
  id TEXT PRIMARY KEY,
  user_id TEXT,
  store_id TEXT,
  name TEXT NOT NULL,
  account_type TEXT NOT NULL,
  account_number TEXT,
  bank_name TEXT,
  is_active INTEGER DEFAULT 1,
  sort_order INTEGER DEFAULT 0,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS permission_groups (
  id TEXT PRIMARY KEY,
  store_id TEXT,
  name TEXT NOT NULL,
  based_on_role TEXT NOT NULL,
  is_default INTEGER DEFAULT 0,
  permissions TEXT NOT NULL DEFAULT '[]',
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS requested_products (
  id TEXT PRIMARY KEY,
  product_name TEXT NOT NULL,
  requested_by_customer TEXT,
  request_count INTEGER DEFAULT 1,
  quantity INTEGER DEFAULT 1,
  notes TEXT,
  status TEXT DEFAULT 'pending',
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

CREATE TABLE IF NOT EXISTS supplier_payments (
  id TEXT PRIMARY KEY,
  supplier_id TEXT NOT NULL,
  po_id TEXT,
  amount REAL NOT NULL,
  payment_date TEXT NOT NULL,
  payment_method TEXT,
  reference_note TEXT,
  created_at TEXT,
  updated_at TEXT,
  ${BOOKKEEPING}
);

-- Services sold beside products
${SERVICES_TABLE_SQL};

${SALE_SERVICES_TABLE_SQL};

${RETURN_SERVICES_TABLE_SQL};
`;

/** The statements of `SCHEMA_SQL` as the host engine runs them: split at ";", blank pieces dropped. */
export function splitSchemaStatements(script: string = SCHEMA_SQL): string[] {
  return script.split(";").filter((piece) => piece.trim() !== "");
}
