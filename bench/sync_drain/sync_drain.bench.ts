/**
 * Cost of draining the change queue to the cloud (the push half). 10,000 sales made offline (not
 * timed: each a sale, a sale line and its stock movement, so 30,000 queue rows) are pushed to the
 * cloud stand-in in this process through `pushChanges`. The product pauses 1100 ms between
 * batches; here the pause is shortened to nothing and the real wall time (work + batches x
 * 1100 ms) is printed beside the work time. Beside it, the floor: the same rows posted in batches
 * of 50 with the same queue deletes and synced flags sent as plain statements.
 * Engines: the host's SQL service rules in Node (one JSON round trip per statement) and the
 * browser engine (sql.js). Aim: browser engine under 120 s, within 3x of the floor.
 * Run: scripts/bench sync_drain
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import initSqlJs from "sql.js";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { configureDatabaseEnvironment, initDatabase, query, setActiveStoreId, transaction, type DatabaseEnvironment } from "../../frontend/data/db";
import { loadHostDatabase } from "../../frontend/data/engines/host-sql";
import { createNodeHostSql } from "../../frontend/data/testing/node-host-sql";
import { createMemoryPersistence } from "../../frontend/data/testing/test-database";
import type { QueueRow } from "../../frontend/data/change-queue";
import { resetTokenMemory } from "../../frontend/sync/token-store";
import { pushChanges, pushPacing } from "../../frontend/sync/push";

const SALES = Number(process.env.SYNC_DRAIN_SALES ?? 10_000);
const PAUSE_MS = 1100;
const BATCH = 50;
const GOAL_BROWSER_MS = 120_000;
const GOAL_RATIO = 3;

function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value)),
  };
}

/** A fresh business on the stand-in whose owner is signed in on this process's client. */
function signIn(cloud: DevCloud, label: string): string {
  const { user, store } = cloud.test.seedAccount({ email: `${label}-${Date.now()}@bench.test`, password: "correct horse", store_name: label });
  const { token } = cloud.test.issueToken(user.id);
  const storage = memoryStorage();
  storage.setItem("kelvo_api_url", cloud.apiUrl);
  storage.setItem("auth_token", token);
  storage.setItem("auth_token_issued_at", String(Date.now()));
  (globalThis as { window?: unknown }).window = { localStorage: storage, sessionStorage: memoryStorage() };
  resetTokenMemory();
  return store.id;
}

/** The offline sales: rows and their queue rows laid down plainly in one transaction. */
async function layDownSales(storeId: string): Promise<void> {
  await transaction(async (tx) => {
    const at = "2026-03-01T09:00:00.000Z";
    await tx.execute("INSERT INTO products (id, name, store_id) VALUES ('bench-p', 'Paracetamol', ?)", [storeId]);
    for (let n = 0; n < SALES; n++) {
      const sale = { id: `sale-${n}`, transaction_number: `T${n}`, subtotal: 100, total_amount: 100, store_id: storeId, created_at: at };
      const line = { id: `line-${n}`, sale_id: sale.id, product_id: "bench-p", quantity: 1, unit_price: 100, total_price: 100, store_id: storeId, created_at: at };
      const movement = { id: `move-${n}`, product_id: "bench-p", movement_type: "sale", quantity: -1, reference_type: "sale", reference_id: sale.id, store_id: storeId, created_at: at };
      await tx.execute("INSERT INTO sales (id, transaction_number, subtotal, total_amount, store_id, created_at) VALUES (?, ?, ?, ?, ?, ?)", [
        sale.id, sale.transaction_number, 100, 100, storeId, at,
      ]);
      await tx.execute("INSERT INTO sale_items (id, sale_id, product_id, quantity, unit_price, total_price, store_id, created_at) VALUES (?, ?, 'bench-p', 1, 100, 100, ?, ?)", [
        line.id, sale.id, storeId, at,
      ]);
      await tx.execute("INSERT INTO stock_movements (id, product_id, movement_type, quantity, reference_type, reference_id, store_id, created_at) VALUES (?, 'bench-p', 'sale', -1, 'sale', ?, ?, ?)", [
        movement.id, sale.id, storeId, at,
      ]);
      for (const [table, row] of [["sales", sale], ["sale_items", line], ["stock_movements", movement]] as const) {
        await tx.execute("INSERT INTO _sync_queue (table_name, record_id, operation, payload, created_at) VALUES (?, ?, 'INSERT', ?, ?)", [table, row.id, JSON.stringify(row), at]);
      }
    }
  });
}

/** The floor: the same rows posted in batches of 50, the queue deletes and flags as plain statements. */
async function plainDrain(cloud: DevCloud, storeId: string): Promise<number> {
  const rows = await query<QueueRow>("SELECT * FROM _sync_queue ORDER BY created_at, id");
  const token = (globalThis as unknown as { window: { localStorage: Storage } }).window.localStorage.getItem("auth_token");
  const started = performance.now();
  for (let start = 0; start < rows.length; start += BATCH) {
    const batch = rows.slice(start, start + BATCH);
    const response = await fetch(`${cloud.apiUrl}/app/sync/push`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}`, "X-Store-Id": storeId, "X-Device-Id": "bench-floor" },
      body: JSON.stringify({ changes: batch.map((row) => ({ ...row, payload: JSON.parse(row.payload ?? "{}") })) }),
    });
    await response.json();
    await transaction(async (tx) => {
      await tx.execute(`DELETE FROM _sync_queue WHERE id IN (${batch.map(() => "?").join(", ")})`, batch.map((row) => row.id));
      const byTable = new Map<string, string[]>();
      for (const row of batch) byTable.set(row.table_name, [...(byTable.get(row.table_name) ?? []), row.record_id]);
      for (const [table, ids] of byTable) await tx.execute(`UPDATE "${table}" SET _synced = 1 WHERE id IN (${ids.map(() => "?").join(", ")})`, ids);
    });
  }
  return performance.now() - started;
}

interface Figures {
  workMs: number;
  batches: number;
  pushed: number;
  floorMs: number;
}

async function onEngine(cloud: DevCloud, makeEnv: () => { env: DatabaseEnvironment; close: () => void }): Promise<Figures> {
  const measured = async (drain: (storeId: string) => Promise<number>, label: string) => {
    const { env, close } = makeEnv();
    try {
      const storeId = signIn(cloud, label);
      configureDatabaseEnvironment(env);
      await initDatabase();
      setActiveStoreId(storeId);
      await layDownSales(storeId);
      return await drain(storeId);
    } finally {
      close();
    }
  };
  let batches = 0;
  let pushed = 0;
  pushPacing.sleep = async () => void batches++;
  const workMs = await measured(async () => {
    const started = performance.now();
    const outcome = await pushChanges();
    pushed = outcome.pushed;
    if (outcome.failedBatches > 0) throw new Error(`${outcome.failedBatches} batches failed`);
    return performance.now() - started;
  }, "push");
  const floorMs = await measured((storeId) => plainDrain(cloud, storeId), "floor");
  return { workMs, batches: batches + 1, pushed, floorMs };
}

function hostRules(): { env: DatabaseEnvironment; close: () => void } {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "kelvora-sync-drain-"));
  const host = createNodeHostSql(dir);
  return {
    env: {
      isDesktopHost: () => true,
      loadHostDatabase: (url) => loadHostDatabase(url, host.invoke),
      loadBrowserEngine: () => initSqlJs(),
      browser: createMemoryPersistence(),
      emitReadOnlyWriteBlocked: () => {},
    },
    close: () => {
      host.closeAll();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

function browserEngine(): { env: DatabaseEnvironment; close: () => void } {
  const persistence = createMemoryPersistence();
  return {
    env: {
      isDesktopHost: () => false,
      loadHostDatabase: () => Promise.reject(new Error("no host")),
      loadBrowserEngine: () => initSqlJs(),
      browser: persistence,
      emitReadOnlyWriteBlocked: () => {},
    },
    close: () => {},
  };
}

function row(name: string, figures: Figures, goalMs: number | null): string {
  const wall = figures.workMs + (figures.batches - 1) * PAUSE_MS;
  const ratio = figures.workMs / figures.floorMs;
  const goal = goalMs === null ? "" : ` (goal < ${goalMs / 1000} s) ${figures.workMs < goalMs ? "ok" : "OVER"}`;
  return (
    `${name.padEnd(16)} work ${(figures.workMs / 1000).toFixed(1).padStart(6)} s${goal}   wall with pauses ${(wall / 1000).toFixed(1)} s over ${figures.batches} batches` +
    `   floor ${(figures.floorMs / 1000).toFixed(1)} s   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}   pushed ${figures.pushed}`
  );
}

for (const level of ["log", "info", "warn", "debug"] as const) console[level] = () => {};
const print = (line: string) => process.stdout.write(`${line}\n`);
const cloud = await startDevCloud();
try {
  const host = await onEngine(cloud, hostRules);
  const browser = await onEngine(cloud, browserEngine);
  print(`${SALES} offline sales (${SALES * 3} queue rows) pushed to the cloud stand-in in batches of ${BATCH}`);
  print("desktop program  not measured yet");
  print(row("host rules", host, null));
  print(row("browser engine", browser, GOAL_BROWSER_MS));
  print(`sync_drain: ${(browser.workMs / 1000).toFixed(1)} s`);
} finally {
  await cloud.close();
}
