// Accounts, their stores and their staff: the records behind registration and the test API.
import { randomUUID } from "node:crypto";
import { hashPassword } from "./auth";
import type { Clock } from "./clock";
import type { CloudDatabase } from "./database";
import { refuse, type UserRow } from "./routing";
import { nextRecordStamp } from "./sync-records";

export interface StoreRow {
  id: string;
  account_id: string;
  name: string;
  slug: string | null;
  store_type: string;
  email: string | null;
  phone: string | null;
  address: string | null;
  location: string | null;
  currency: string;
  status: string | null;
  last_sync_at: string | null;
  sales_total: number;
  inventory_value: number;
  customers_count: number;
  low_stock_count: number;
  expiring_count: number;
  /** The storefront's online-payment account, once connected. */
  paystack_subaccount_code: string | null;
  paystack_subaccount_country: string | null;
  paystack_bank_code: string | null;
  paystack_account_number_last4: string | null;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

export interface NewUser {
  email: string;
  password: string;
  role?: string;
  first_name?: string | null;
  last_name?: string | null;
  username?: string | null;
  phone?: string | null;
  store_id?: string | null;
}

export interface NewStore {
  id?: string;
  name: string;
  slug?: string | null;
  store_type?: string;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  location?: string | null;
  currency?: string;
  status?: string | null;
  last_sync_at?: string | null;
  sales_total?: number;
  inventory_value?: number;
  customers_count?: number;
}

/** The fields a store's owner may change through the API. */
export const EDITABLE_STORE_FIELDS = ["name", "slug", "store_type", "email", "phone", "address", "location", "currency"] as const;

export function slugOf(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-+|-+$/g, "") || "store";
}

export function createAccountRecord(db: CloudDatabase, clock: Clock, name: string): string {
  const id = randomUUID();
  db.prepare("INSERT INTO accounts (id, name, created_at) VALUES (?, ?, ?)").run(id, name, clock.iso());
  return id;
}

export function createStore(db: CloudDatabase, clock: Clock, accountId: string, store: NewStore): StoreRow {
  const id = store.id ?? randomUUID();
  const now = clock.iso();
  db.prepare(
    `INSERT INTO stores (id, account_id, name, slug, store_type, email, phone, address, location, currency, status, last_sync_at,
       sales_total, inventory_value, customers_count, created_at, updated_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    accountId,
    store.name,
    store.slug ?? slugOf(store.name),
    store.store_type ?? "pharmacy",
    store.email ?? null,
    store.phone ?? null,
    store.address ?? null,
    store.location ?? null,
    store.currency ?? "NGN",
    store.status ?? null,
    store.last_sync_at ?? null,
    store.sales_total ?? 0,
    store.inventory_value ?? 0,
    store.customers_count ?? 0,
    now,
    now,
  );
  return findStore(db, accountId, id)!;
}

export function createUser(db: CloudDatabase, clock: Clock, accountId: string, user: NewUser): UserRow {
  if (db.prepare("SELECT 1 FROM users WHERE email = ?").get(user.email)) {
    throw refuse(422, "The email has already been taken.", { errors: { email: ["The email has already been taken."] } });
  }
  const id = randomUUID();
  const now = clock.iso();
  db.prepare(
    `INSERT INTO users (id, account_id, email, username, password_hash, first_name, last_name, phone, role, store_id, created_at, updated_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    accountId,
    user.email.toLowerCase(),
    user.username ?? user.email.split("@")[0].toLowerCase(),
    hashPassword(user.password),
    user.first_name ?? null,
    user.last_name ?? null,
    user.phone ?? null,
    user.role ?? "store_owner",
    user.store_id ?? null,
    now,
    nextRecordStamp(db, clock),
  );
  return db.prepare("SELECT * FROM users WHERE id = ?").get(id) as UserRow;
}

/** A live store of the account, or undefined: other accounts' stores do not exist for it. */
export function findStore(db: CloudDatabase, accountId: string, storeId: string): StoreRow | undefined {
  return db.prepare("SELECT * FROM stores WHERE id = ? AND account_id = ? AND deleted_at IS NULL").get(storeId, accountId) as
    | StoreRow
    | undefined;
}

export function listStores(db: CloudDatabase, accountId: string): StoreRow[] {
  return db.prepare("SELECT * FROM stores WHERE account_id = ? AND deleted_at IS NULL ORDER BY created_at, name").all(accountId) as StoreRow[];
}

/** The store as the API shows it. */
export function publicStore(store: StoreRow) {
  return {
    id: store.id,
    name: store.name,
    slug: store.slug,
    store_type: store.store_type,
    email: store.email,
    phone: store.phone,
    address: store.address,
    location: store.location,
    currency: store.currency,
    last_sync_at: store.last_sync_at,
    paystack_subaccount_code: store.paystack_subaccount_code ?? null,
    paystack_subaccount_country: store.paystack_subaccount_country ?? null,
    paystack_bank_code: store.paystack_bank_code ?? null,
    paystack_account_number_last4: store.paystack_account_number_last4 ?? null,
    created_at: store.created_at,
    updated_at: store.updated_at,
  };
}

export interface NewAccount extends NewUser {
  store_name?: string;
  store_type?: string;
}

/** A new business: the account, its first store and its owner (role `store_owner`). */
export function createAccount(db: CloudDatabase, clock: Clock, account: NewAccount): { accountId: string; user: UserRow; store: StoreRow } {
  const storeName = account.store_name ?? `${account.first_name ?? "New"}'s Store`;
  const accountId = createAccountRecord(db, clock, storeName);
  const store = createStore(db, clock, accountId, { name: storeName, store_type: account.store_type, email: account.email.toLowerCase(), phone: account.phone });
  const user = createUser(db, clock, accountId, { ...account, role: account.role ?? "store_owner", store_id: store.id });
  return { accountId, user, store };
}
