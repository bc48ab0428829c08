// A device image built in the test (the real schema, a store, staff with PIN 1234) and a tab of the
// browser build opened on it, signed in by typing the PIN on the lock screen, as a till is at the
// start of a shift. Screens under the signed-in layout are tested through this.
import Database from "better-sqlite3";
import type { Page } from "playwright-core";
import { COLUMN_ADDITIONS, definedColumn } from "../../frontend/data/migrations/column-additions";
import { SCHEMA_SQL } from "../../frontend/data/schema";
import { readKeyval, writeKeyval } from "./keyval-store";
import type { ServedBrowser, TestContextOptions } from "./served-browser";

export const DEVICE_PIN = "1234";
export const DEVICE_STORE_ID = "store-1";

export interface DeviceUser {
  id: string;
  first_name: string;
  last_name: string;
  username: string;
  role: string;
  store_id: string;
}

/** One account per role, named after it: `deviceUser("manager")` is user "manager" of store-1. */
export function deviceUser(role: string): DeviceUser {
  return { id: `u-${role}`, first_name: role[0].toUpperCase() + role.slice(1), last_name: "Test", username: role, role, store_id: DEVICE_STORE_ID };
}

export interface DeviceImageOptions {
  storeType?: string;
  users?: DeviceUser[];
  /** Runs on the image after the store and users are in. */
  seed?: (db: Database.Database) => void;
}

/** The base schema with the columns later layouts added, as the app's first open leaves it. */
function currentSchema(db: Database.Database): void {
  db.exec(SCHEMA_SQL);
  for (const [table, definitions] of COLUMN_ADDITIONS) {
    const present = new Set(db.prepare(`SELECT name FROM pragma_table_info(?)`).pluck().all(table) as string[]);
    if (present.size === 0) continue;
    for (const definition of definitions) if (!present.has(definedColumn(definition))) db.exec(`ALTER TABLE ${table} ADD COLUMN ${definition}`);
  }
}

/** The database image of a device with one store past its first-run setup (its groups seeded) and active staff with PIN 1234. */
export function deviceImage({ storeType = "pharmacy", users = [], seed }: DeviceImageOptions = {}): number[] {
  const db = new Database(":memory:");
  currentSchema(db);
  db.prepare(
    "INSERT INTO stores (id, name, store_type, is_initialized, permission_groups_seeded_at, permission_catalog_version) VALUES (?, 'Lagos Main', ?, 1, '2026-01-01T00:00:00Z', 3)",
  ).run(DEVICE_STORE_ID, storeType);
  const addUser = db.prepare(
    "INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
  );
  for (const user of users) addUser.run(user.id, user.first_name, user.last_name, user.username, DEVICE_PIN, user.role, user.store_id);
  seed?.(db);
  const bytes = Array.from(db.serialize());
  db.close();
  return bytes;
}

export interface SignedInOptions extends TestContextOptions {
  user: DeviceUser;
  database: number[];
  /** More local-storage entries of the device (the cloud address override, say). */
  storage?: Record<string, string>;
  /** False leaves the lock screen up, unanswered (the layout is drawn behind it). */
  typePin?: boolean;
}

/**
 * Opens `path` on a fresh tab of the device, with `user` stored as the last one signed in: the lock
 * screen asks for their PIN, which signs them in. Page errors are collected on `errors`.
 */
export async function openSignedIn(
  served: ServedBrowser,
  path: string,
  { user, database, storage = {}, typePin = true, ...options }: SignedInOptions,
): Promise<{ page: Page; errors: string[] }> {
  const context = await served.browser.newContext({ viewport: { width: 1280, height: 800 }, timezoneId: "Africa/Lagos", ...options });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  // The image is written from a file of the site that runs no app: an app page would open an empty
  // database of its own and could save it over the image written meanwhile.
  await page.goto(`${served.url}/manifest.json`);
  await writeKeyval(page, "kelvora_db", database);
  await page.evaluate(
    ({ saved, tiles, entries }) => {
      localStorage.setItem("kelvo_user", saved);
      localStorage.setItem("kelvo_recent_users", tiles);
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    },
    { saved: JSON.stringify(user), tiles: JSON.stringify([{ ...user, last_login: "2026-12-01T08:00:00.000Z" }]), entries: storage },
  );
  await page.goto(`${served.url}${path}`);
  if (typePin) await signInWithPin(page);
  return { page, errors };
}

/** Types the device PIN on the lock screen and waits for it to go. */
export async function signInWithPin(page: Page): Promise<void> {
  await page.getByRole("textbox", { name: "PIN" }).pressSequentially(DEVICE_PIN);
  await page.locator("[data-slot=lock-overlay]").waitFor({ state: "detached" });
}

/** The rows `sql` reads from the page's database as it now stands in IndexedDB. */
export async function storedRows<T = Record<string, unknown>>(page: Page, sql: string, params: unknown[] = []): Promise<T[]> {
  const db = new Database(Buffer.from((await readKeyval(page, "kelvora_db")) as number[]), { readonly: true });
  try {
    return db.prepare(sql).all(...params) as T[];
  } finally {
    db.close();
  }
}

/** Waits until the signed-in layout has drawn its page (a page without a screen yet draws its skeleton). */
export function waitForPageContent(page: Page): Promise<unknown> {
  return page.waitForFunction(() => (document.querySelector("main [data-slot=page-content]")?.childElementCount ?? 0) > 0);
}
