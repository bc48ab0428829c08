// The seeded store (bench/seed) as a device at the start of a shift, for the benchmarks that drive
// the real screens: the owner's PIN stored as the app stores it, the owner kept as the last user
// signed in with their tile, in the desktop program's own directories or in a chromium profile
// (whose database image is a cut-down copy: the browser engine keeps the whole image in memory).
import { copyFileSync, existsSync, mkdirSync } from "node:fs";
import path from "node:path";
import Database from "better-sqlite3";
import bcrypt from "bcryptjs";
import type { Page } from "playwright-core";
import { storeSignedInUser } from "../../e2e/lib/desktop-device";
import { DesktopSession, makeUserDirs, type UserDirs } from "../../e2e/lib/webdriver";
import { DEFAULT_SEED_FILE, seedDatabase } from "../seed/seed.bench";

export const SEED_PIN = "1234";
export const SEED_USER = { id: "u-owner", first_name: "Ada", last_name: "Obi", username: "ada", role: "store_owner", store_id: "store-bench" };

/** Builds the seed first when it is not there yet. */
export async function ensureSeed(): Promise<void> {
  if (existsSync(DEFAULT_SEED_FILE)) return;
  console.log("seeding the store database first (bench/seed)...");
  await seedDatabase();
}

/** A copy of the seed at `target`, with the owner's PIN stored as the app stores it. */
export function prepareSeededDatabase(target: string): void {
  mkdirSync(path.dirname(target), { recursive: true });
  copyFileSync(DEFAULT_SEED_FILE, target);
  const db = new Database(target);
  const store = db.prepare("SELECT id FROM stores LIMIT 1").pluck().get() as string;
  SEED_USER.store_id = store;
  db.prepare("UPDATE users SET pin = ?, is_active = 1 WHERE id = ?").run(bcrypt.hashSync(SEED_PIN, 10), SEED_USER.id);
  db.close();
}

/** The desktop program's kelvora.db in `dirs`. */
export const desktopDatabase = (dirs: UserDirs) => path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");

/** Starts the program once on the prepared database and stores the owner as the last user signed in. */
export async function storeDesktopSession(dirs: UserDirs): Promise<void> {
  const session = await DesktopSession.start({ dirs });
  try {
    await session.waitFor("return document.readyState === 'complete'", 120_000);
    await session.waitFor("return localStorage.getItem('kelvo_orphan_requeue_v1') !== null", 120_000);
    await storeSignedInUser(session, SEED_USER);
  } finally {
    await session.close();
  }
}

/**
 * The browser's image: the seed's schema and rows, each table cut to its first `rowsPerTable` rows,
 * or to the count `limits` gives it (null: all of them).
 */
export function browserImage(rowsPerTable: number, limits: Readonly<Record<string, number | null>> = {}): Buffer {
  const full = path.join(makeUserDirs().home, "kelvora.db");
  prepareSeededDatabase(full);
  const db = new Database(":memory:");
  db.prepare("ATTACH DATABASE ? AS seed").run(full);
  const objects = db.prepare("SELECT type, name, sql FROM seed.sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY type = 'table' DESC").all() as {
    type: string;
    name: string;
    sql: string;
  }[];
  for (const object of objects.filter((entry) => entry.type === "table")) db.exec(object.sql);
  for (const object of objects.filter((entry) => entry.type === "table")) {
    // Names come from the seed's own schema table, quoted as identifiers.
    const table = `"${object.name.replace(/"/g, '""')}"`;
    const rows = object.name in limits ? limits[object.name] : rowsPerTable;
    const limit = rows === null ? "" : ` LIMIT ${Math.max(0, Math.floor(rows))}`;
    db.exec(`INSERT INTO main.${table} SELECT * FROM seed.${table}${limit}`);
  }
  for (const object of objects.filter((entry) => entry.type !== "table")) db.exec(object.sql);
  db.exec("DETACH DATABASE seed");
  const bytes = db.serialize();
  db.close();
  return bytes;
}

/**
 * Writes the database image and the owner's session into a fresh chromium profile, from a page of
 * the site that runs no app (`serverUrl` serves the export).
 */
export async function writeBrowserDevice(page: Page, serverUrl: string, bytes: Buffer): Promise<void> {
  await page.route(`${serverUrl}/__bench/kelvora.db`, (route) => route.fulfill({ body: bytes, contentType: "application/octet-stream" }));
  await page.goto(`${serverUrl}/manifest.json`);
  await page.evaluate(
    async ({ user, tiles }) => {
      const data = new Uint8Array(await (await fetch("/__bench/kelvora.db")).arrayBuffer());
      await new Promise<void>((resolve, reject) => {
        const request = indexedDB.open("keyval-store");
        request.onupgradeneeded = () => request.result.createObjectStore("keyval");
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const tx = request.result.transaction("keyval", "readwrite");
          tx.objectStore("keyval").put(data, "kelvora_db");
          tx.oncomplete = () => resolve();
          tx.onerror = () => reject(tx.error);
        };
      });
      localStorage.setItem("kelvo_user", user);
      localStorage.setItem("kelvo_recent_users", tiles);
    },
    { user: JSON.stringify(SEED_USER), tiles: JSON.stringify([{ ...SEED_USER, last_login: "2026-12-01T08:00:00.000Z" }]) },
  );
}
