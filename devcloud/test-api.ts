// The stand-in's test API: seed accounts, stores and staff, issue tokens and re-link codes, read
// what the tills sent, drive the clock and the fault switches. Tests in the same process call it
// as `cloud.test`; a test in another process posts to /__devcloud/<name> with the arguments as a
// JSON object (see README.md).
import { randomUUID } from "node:crypto";
import {
  createAccount,
  createStore,
  createUser,
  listStores,
  type NewAccount,
  type NewStore,
  type NewUser,
  type StoreRow,
} from "./accounts";
import { openSession, TOKEN_LIFETIME_MS } from "./auth";
import type { Clock } from "./clock";
import type { CloudDatabase } from "./database";
import type { FaultSpec, FaultSwitches } from "./faults";
import { mintTillCode, type AdminTillSessionRow, type TillCodeOptions } from "./routes/admin-till";
import { auditSessionsOf } from "./routes/audit-sessions";
import { feedsTestApi, type SeedAlert, type SeedAnnouncement, type SeedOnlineOrder } from "./routes/feeds";
import { mintHandoffCode } from "./routes/handoff";
import { RELINK_CODE_LIFETIME_MS, newRelinkCode } from "./routes/sessions";
import { syncPullTestApi } from "./routes/sync-pull";
import { syncPushTestApi, type PushRefusal, type RecordedPush, type StoredRecord } from "./routes/sync-push";
import { HttpError, type UserRow } from "./routing";
import type { LoggedRequest } from "./server";

export interface TokenOptions {
  /** When the token was issued (epoch ms); now by default. */
  issuedAt?: number;
  lifetimeMs?: number;
  name?: string;
  userAgent?: string;
  deviceId?: string;
  ip?: string;
}

export interface StoreFigures {
  status?: string | null;
  last_sync_at?: string | null;
  sales_total?: number;
  inventory_value?: number;
  customers_count?: number;
  low_stock_count?: number;
  expiring_count?: number;
}

export class TestApi {
  constructor(
    private readonly db: CloudDatabase,
    private readonly clock: Clock,
    private readonly faults: FaultSwitches,
    private readonly log: LoggedRequest[],
  ) {}

  /** A new business: account, first store (named `store_name`) and its `store_owner`. */
  seedAccount(account: NewAccount): { accountId: string; user: UserRow; store: StoreRow } {
    return this.db.transaction(() => createAccount(this.db, this.clock, account))();
  }

  seedStore(accountId: string, store: NewStore): StoreRow {
    return createStore(this.db, this.clock, accountId, store);
  }

  /** Another person of the account (role `manager`, `cashier`, ... ; `store_owner` by default). */
  seedStaff(accountId: string, user: NewUser): UserRow {
    return createUser(this.db, this.clock, accountId, user);
  }

  /** Sets a store's cloud figures and sync state, as pushes from its tills would. */
  setStoreFigures(storeId: string, figures: StoreFigures): void {
    for (const [field, value] of Object.entries(figures)) {
      if (!["status", "last_sync_at", "sales_total", "inventory_value", "customers_count", "low_stock_count", "expiring_count"].includes(field)) {
        throw new Error(`Unknown store figure: ${field}`);
      }
      this.db.prepare(`UPDATE stores SET ${field} = ? WHERE id = ?`).run(value, storeId);
    }
  }

  /** The account's contact at the cloud service, or none. */
  setAccountManager(accountId: string, manager: { name: string; email: string; phone?: string | null } | null): void {
    this.db
      .prepare("UPDATE accounts SET manager_name = ?, manager_email = ?, manager_phone = ? WHERE id = ?")
      .run(manager?.name ?? null, manager?.email ?? null, manager?.phone ?? null, accountId);
  }

  setGrowth(accountId: string, growth: { sales?: string; customers?: string }): void {
    if (growth.sales !== undefined) this.db.prepare("UPDATE accounts SET sales_growth = ? WHERE id = ?").run(growth.sales, accountId);
    if (growth.customers !== undefined) this.db.prepare("UPDATE accounts SET customers_growth = ? WHERE id = ?").run(growth.customers, accountId);
  }

  /** Signs the user in on a new session, as a device would, and answers the token. */
  issueToken(userId: string, options: TokenOptions = {}): { token: string; sessionId: string } {
    return openSession(
      this.db,
      this.clock,
      userId,
      { name: options.name ?? "Client App", userAgent: options.userAgent ?? null, deviceId: options.deviceId ?? null, ip: options.ip ?? "127.0.0.1" },
      options.issuedAt,
      options.lifetimeMs ?? TOKEN_LIFETIME_MS,
    );
  }

  /** A re-link code for the store made by its owner (the account's first `store_owner` unless given). */
  mintRelinkCode(storeId: string, options: { userId?: string; expiresAt?: string } = {}): { code: string; expires_at: string } {
    const owner =
      options.userId ??
      (this.db
        .prepare("SELECT u.id FROM users u JOIN stores s ON s.account_id = u.account_id WHERE s.id = ? AND u.role = 'store_owner' ORDER BY u.created_at LIMIT 1")
        .pluck()
        .get(storeId) as string | undefined);
    if (!owner) throw new Error(`No store owner for store ${storeId}`);
    const code = newRelinkCode();
    const expiresAt = options.expiresAt ?? this.clock.iso(RELINK_CODE_LIFETIME_MS);
    this.db
      .prepare("INSERT INTO relink_codes (code, store_id, created_by, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
      .run(code, storeId, owner, this.clock.iso(), expiresAt);
    return { code, expires_at: expiresAt };
  }

  /** A single-use 12-digit code for inspecting the store's till: `{code, email, expires_at}`. */
  mintTillCode(storeId: string, options: TillCodeOptions = {}): { code: string; email: string; expires_at: string } {
    return mintTillCode(this.db, this.clock, storeId, options);
  }

  /** The till inspection sessions opened so far, oldest first, with how each ended. */
  adminTillSessions(): AdminTillSessionRow[] {
    return this.db.prepare("SELECT * FROM admin_till_sessions ORDER BY created_at, rowid").all() as AdminTillSessionRow[];
  }

  /** A single-use support hand-over code that opens the user's session on a till. */
  mintHandoffCode(userId: string, options: { expiresAt?: string } = {}): { code: string; expires_at: string } {
    return mintHandoffCode(this.db, this.clock, userId, options);
  }

  stores(accountId: string): StoreRow[] {
    return listStores(this.db, accountId);
  }

  setSystemConfig(key: string, value: unknown): void {
    this.db.prepare("INSERT INTO system_configs (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value").run(key, JSON.stringify(value));
  }

  /** Every request under /api/v1 since the start (or the last `clearRequests`), oldest first. */
  requests(filter: { method?: string; path?: string } = {}): LoggedRequest[] {
    return this.log.filter(
      (entry) => (!filter.method || entry.method === filter.method.toUpperCase()) && (!filter.path || entry.path === filter.path),
    );
  }

  clearRequests(): void {
    this.log.length = 0;
  }

  /** The client error telemetry received, oldest first, bodies parsed. */
  clientErrors(): { received_at: string; user_id: string | null; device_id: string | null; body: Record<string, unknown> }[] {
    const rows = this.db.prepare("SELECT received_at, user_id, device_id, body FROM client_errors ORDER BY id").all() as {
      received_at: string;
      user_id: string | null;
      device_id: string | null;
      body: string;
    }[];
    return rows.map((row) => ({ ...row, body: JSON.parse(row.body) as Record<string, unknown> }));
  }

  /** The messages support received, oldest first. */
  supportReports(): { received_at: string; name: string | null; email: string | null; subject: string | null; message: string }[] {
    return this.db.prepare("SELECT received_at, name, email, subject, message FROM support_reports ORDER BY id").all() as never;
  }

  /** The cloud data resets the account's people asked for, oldest first. */
  dataResets(): { account_id: string; user_id: string; type: string; reset_at: string }[] {
    return this.db.prepare("SELECT account_id, user_id, type, reset_at FROM data_resets ORDER BY id").all() as never;
  }

  summaries(): { account_id: string; recipient: string; sent_at: string }[] {
    return this.db.prepare("SELECT account_id, recipient, sent_at FROM summaries ORDER BY id").all() as never;
  }

  addFault(spec: FaultSpec): number {
    return this.faults.add(spec);
  }

  removeFault(id: number): void {
    this.faults.remove(id);
  }

  clearFaults(): void {
    this.faults.clear();
  }

  cutDevice(deviceId: string): number {
    return this.faults.cutDevice(deviceId);
  }

  healDevice(deviceId: string): void {
    this.faults.healDevice(deviceId);
  }

  releaseHeld(): void {
    this.faults.releaseHeld();
  }

  setClock(epochMs: number): void {
    this.clock.set(epochMs);
  }

  advanceClock(ms: number): void {
    this.clock.advance(ms);
  }

  useRealClock(): void {
    this.clock.useReal();
  }

  /** Push items matching the rule are refused with its reason. */
  refusePushItems(rule: PushRefusal): void {
    syncPushTestApi.refusePushItems(this.db, rule);
  }

  /** An operator command the device receives with its next push answer. */
  queueSyncCommand(deviceId: string, command: unknown): void {
    syncPushTestApi.queueSyncCommand(this.db, deviceId, command);
  }

  /** A broadcast to one store, or to every store when `storeId` is null. */
  seedAnnouncement(storeId: string | null, announcement: SeedAnnouncement): void {
    feedsTestApi.seedAnnouncement(this.db, storeId, announcement);
  }

  /** A notification to the account (unread unless `isRead`). */
  seedAlert(accountId: string, alert: SeedAlert): void {
    feedsTestApi.seedAlert(this.db, accountId, alert);
  }

  alertIsRead(id: string): boolean | null {
    return feedsTestApi.alertReadState(this.db, id);
  }

  /** An order of the store's web shop, `pending` unless its `order_status` says otherwise. */
  seedOnlineOrder(storeId: string, order: SeedOnlineOrder): void {
    feedsTestApi.seedOnlineOrder(this.db, storeId, order);
  }

  onlineOrderFulfilments(): { orderId: string; body: unknown }[] {
    return feedsTestApi.onlineOrderFulfilments(this.db);
  }

  /** Every push the stand-in answered: headers, body (figures and command results included) and answer. */
  pushes(): RecordedPush[] {
    return syncPushTestApi.pushes(this.db);
  }

  /** The store's pushed records (of one table when given), oldest first. */
  syncRecords(storeId: string, table?: string): StoredRecord[] {
    return syncPushTestApi.syncRecords(this.db, storeId, table);
  }

  clearPushSwitches(): void {
    syncPushTestApi.clearPushSwitches(this.db);
  }

  /** Records of the store as its tills would have pushed them; answers them as stored. */
  seedSyncRecords(storeId: string, table: string, rows: Record<string, unknown>[]): Record<string, unknown>[] {
    return syncPullTestApi.seedSyncRecords(this.db, this.clock, storeId, table, rows);
  }

  /** The pull refuses the store (as for a store the account no longer grants) until `allowStore`. */
  refuseStore(storeId: string): void {
    syncPullTestApi.refuseStore(this.db, storeId);
  }

  allowStore(storeId: string): void {
    syncPullTestApi.allowStore(this.db, storeId);
  }

  /** Rows per table in one pull page (500 unless set; null restores it). */
  setPullPageSize(size: number | null): void {
    syncPullTestApi.setPullPageSize(this.db, size);
  }

  clearPullSwitches(): void {
    syncPullTestApi.clearPullSwitches(this.db);
  }

  /** The device's last pull of the store was at `at` (ISO), under `label` when given. */
  setDevicePull(storeId: string, deviceId: string, at: string, label: string | null = null): void {
    syncPullTestApi.setDevicePull(this.db, storeId, deviceId, at, label);
  }

  /** The store's count sessions, newest first, each with its items and how it ended. */
  auditSessions(storeId: string): Record<string, unknown>[] {
    return auditSessionsOf(this.db, storeId);
  }

  /** A fresh id, for tests that need one the stand-in will accept. */
  newId(): string {
    return randomUUID();
  }

  /**
   * The control routes: `/__devcloud/<name>` with `{ "args": [...] }` calls the method of that
   * name. The request log comes back without bearer tokens.
   */
  control(name: string, body: Record<string, unknown>): unknown {
    const args = Array.isArray(body.args) ? body.args : [];
    if (name === "requests") {
      return this.requests(args[0] as never).map((entry) => ({
        ...entry,
        headers: { ...entry.headers, ...(entry.headers.authorization ? { authorization: "Bearer (hidden)" } : {}) },
      }));
    }
    if (!CONTROL_NAMES.has(name)) throw new HttpError(404, { message: `Unknown control call: ${name}` });
    return (this[name as keyof TestApi] as (...values: unknown[]) => unknown).apply(this, args);
  }
}

const CONTROL_NAMES = new Set([
  "seedAccount",
  "seedStore",
  "seedStaff",
  "setStoreFigures",
  "setGrowth",
  "issueToken",
  "mintRelinkCode",
  "mintTillCode",
  "adminTillSessions",
  "mintHandoffCode",
  "stores",
  "setSystemConfig",
  "clearRequests",
  "clientErrors",
  "summaries",
  "supportReports",
  "dataResets",
  "addFault",
  "removeFault",
  "clearFaults",
  "cutDevice",
  "healDevice",
  "releaseHeld",
  "setClock",
  "advanceClock",
  "useRealClock",
  "newId",
  "refusePushItems",
  "queueSyncCommand",
  "pushes",
  "syncRecords",
  "clearPushSwitches",
  "seedSyncRecords",
  "refuseStore",
  "allowStore",
  "setPullPageSize",
  "clearPullSwitches",
  "setDevicePull",
  "auditSessions",
]);
