// The stand-in's storage: one SQLite database, in memory for tests or a file that survives a
// restart for development.
import Database from "better-sqlite3";
import { AUDIT_SESSION_SCHEMA } from "./routes/audit-sessions";
import { FEEDS_SCHEMA } from "./routes/feeds";
import { SYNC_PULL_SCHEMA } from "./routes/sync-pull";
import { SYNC_PUSH_SCHEMA } from "./routes/sync-push";
import { LINE_RECEIPTS_SCHEMA } from "./line-receipts";

export type CloudDatabase = Database.Database;

const SCHEMA = `
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  sales_growth TEXT NOT NULL DEFAULT '0%',
  customers_growth TEXT NOT NULL DEFAULT '0%',
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  username TEXT,
  password_hash TEXT NOT NULL,
  first_name TEXT,
  last_name TEXT,
  phone TEXT,
  role TEXT NOT NULL,
  store_id TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS stores (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id),
  name TEXT NOT NULL,
  slug TEXT,
  store_type TEXT NOT NULL DEFAULT 'pharmacy',
  email TEXT,
  phone TEXT,
  address TEXT,
  location TEXT,
  currency TEXT NOT NULL DEFAULT 'NGN',
  status TEXT,
  last_sync_at TEXT,
  sales_total REAL NOT NULL DEFAULT 0,
  inventory_value REAL NOT NULL DEFAULT 0,
  customers_count INTEGER NOT NULL DEFAULT 0,
  low_stock_count INTEGER NOT NULL DEFAULT 0,
  expiring_count INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted_at TEXT
);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id),
  name TEXT,
  user_agent TEXT,
  device_id TEXT,
  ip_address TEXT,
  created_at TEXT NOT NULL,
  last_used_at TEXT,
  revoked_at TEXT
);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id),
  issued_at TEXT NOT NULL,
  expires_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS relink_codes (
  code TEXT PRIMARY KEY,
  store_id TEXT NOT NULL REFERENCES stores(id),
  created_by TEXT NOT NULL REFERENCES users(id),
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_at TEXT
);
CREATE TABLE IF NOT EXISTS till_codes (
  code TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id),
  store_id TEXT NOT NULL REFERENCES stores(id),
  session_seconds INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_at TEXT
);
CREATE TABLE IF NOT EXISTS admin_till_sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id),
  store_id TEXT NOT NULL REFERENCES stores(id),
  device_id TEXT,
  created_at TEXT NOT NULL,
  hard_expires_at TEXT NOT NULL,
  ended_at TEXT,
  end_reason TEXT
);
CREATE TABLE IF NOT EXISTS handoff_codes (
  code TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id),
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_at TEXT
);
CREATE TABLE IF NOT EXISTS client_errors (
  id INTEGER PRIMARY KEY,
  received_at TEXT NOT NULL,
  user_id TEXT,
  device_id TEXT,
  body TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS system_configs (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS data_resets (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  type TEXT NOT NULL,
  reset_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS support_reports (
  id INTEGER PRIMARY KEY,
  received_at TEXT NOT NULL,
  name TEXT,
  email TEXT,
  subject TEXT,
  message TEXT
);
CREATE TABLE IF NOT EXISTS summaries (
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  recipient TEXT NOT NULL,
  sent_at TEXT NOT NULL
);
`;

/** Columns added after the first layout: a database file kept from then gets them empty. */
const ADDED_COLUMNS: readonly [table: string, column: string, definition: string][] = [
  ["stores", "low_stock_count", "INTEGER NOT NULL DEFAULT 0"],
  ["stores", "expiring_count", "INTEGER NOT NULL DEFAULT 0"],
  ["stores", "location", "TEXT"],
  ["stores", "paystack_subaccount_code", "TEXT"],
  ["stores", "paystack_subaccount_country", "TEXT"],
  ["stores", "paystack_bank_code", "TEXT"],
  ["stores", "paystack_account_number_last4", "TEXT"],
  ["accounts", "manager_name", "TEXT"],
  ["accounts", "manager_email", "TEXT"],
  ["accounts", "manager_phone", "TEXT"],
  ["users", "deletion_requested_at", "TEXT"],
  ["users", "deletion_reason", "TEXT"],
];

function addMissingColumns(db: CloudDatabase): void {
  for (const [table, column, definition] of ADDED_COLUMNS) {
    const present = (db.prepare(`PRAGMA table_info(${table})`).all() as { name: string }[]).some((info) => info.name === column);
    if (!present) db.exec(`ALTER TABLE ${table} ADD COLUMN ${column} ${definition}`);
  }
}

/** Opens (and creates when new) the database at `file`, or an in-memory one for ":memory:". */
export function openCloudDatabase(file: string): CloudDatabase {
  const db = new Database(file);
  db.pragma("journal_mode = WAL");
  db.pragma("foreign_keys = ON");
  db.exec(SCHEMA);
  addMissingColumns(db);
  db.exec(SYNC_PUSH_SCHEMA);
  db.exec(SYNC_PULL_SCHEMA);
  db.exec(LINE_RECEIPTS_SCHEMA);
  db.exec(AUDIT_SESSION_SCHEMA);
  db.exec(FEEDS_SCHEMA);
  return db;
}
