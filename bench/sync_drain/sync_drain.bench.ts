/**
 * Cost of draining the change queue to the cloud (the push half). 10,000 sales made offline (not
 * timed: each a sale, a sale line and its stock movement, so 30,000 queue rows) are pushed to the
 * cloud stand-in in this process through `pushChanges`. The product pauses 1100 ms between
 * batches; here the pause is shortened to nothing and the real wall time (work + batches x
 * 1100 ms) is printed beside the work time. Beside it, the floor: the same rows posted in batches
 * of 50 with the same queue deletes and synced flags sent as plain statements.
 * Then the pull: the pushed sales pulled into a second, empty till through `pullChanges`, beside
 * its floor of the same pages written with plain multi-row inserts on the same engine.
 * Engines: the desktop program itself (a page of the development build over its own database,
 * through its real bridge and SQL service), the host's SQL service rules in Node (one JSON round
 * trip per statement) and the browser engine (sql.js). Aim: under 60 s in the desktop program and
 * under 120 s in the browser engine, within 3x of the floor, for the push and for the pull; the
 * headline is the push's work plus the pull.
 * Run: scripts/bench sync_drain
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import initSqlJs from "sql.js";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { configureDatabaseEnvironment, initDatabase, setActiveStoreId, type DatabaseEnvironment } from "../../frontend/data/db";
import { loadHostDatabase } from "../../frontend/data/engines/host-sql";
import { createNodeHostSql } from "../../frontend/data/testing/node-host-sql";
import { createMemoryPersistence } from "../../frontend/data/testing/test-database";
import { resetTokenMemory } from "../../frontend/sync/token-store";
import { withDesktopPage } from "../lib/desktop-page";
import { BATCH, layDownSales, plainDrain, plainPull, timedPull, timedPush } from "./work";

const SALES = Number(process.env.SYNC_DRAIN_SALES ?? 10_000);
const PAUSE_MS = 1100;
const GOAL_DESKTOP_MS = 60_000;
const LAY_DOWN_PART = 500;
const DRAIN_TIMEOUT_MS = 900_000;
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

interface Account {
  storeId: string;
  token: string;
}

/** A fresh business on the stand-in. */
function newAccount(cloud: DevCloud, label: string): Account {
  const { user, store } = cloud.test.seedAccount({ email: `${label}-${Date.now()}@bench.test`, password: "correct horse", store_name: label });
  return { storeId: store.id, token: cloud.test.issueToken(user.id).token };
}

/** Signs the account's owner in on this process's client (a fresh browser storage). */
function signIn(cloud: DevCloud, { storeId, token }: Account): string {
  const storage = memoryStorage();
  storage.setItem("kelvo_api_url", cloud.apiUrl);
  storage.setItem("auth_token", token);
  storage.setItem("auth_token_issued_at", String(Date.now()));
  (globalThis as { window?: unknown }).window = { localStorage: storage, sessionStorage: memoryStorage() };
  resetTokenMemory();
  return storeId;
}

interface Figures {
  workMs: number;
  batches: number;
  pushed: number;
  floorMs: number;
  pullMs: number;
  pulled: number;
  pullFloorMs: number;
}

async function onEngine(cloud: DevCloud, makeEnv: () => { env: DatabaseEnvironment; close: () => void }): Promise<Figures> {
  /** `work` on a fresh, empty database of the engine, signed in to `account`. */
  const onFreshTill = async <T>(account: Account, work: (storeId: string) => Promise<T>): Promise<T> => {
    const { env, close } = makeEnv();
    try {
      const storeId = signIn(cloud, account);
      configureDatabaseEnvironment(env);
      await initDatabase();
      setActiveStoreId(storeId);
      return await work(storeId);
    } finally {
      close();
    }
  };
  const pushed = newAccount(cloud, "push");
  const push = await onFreshTill(pushed, async (storeId) => {
    await layDownSales(storeId, 0, SALES, "");
    return timedPush();
  });
  const floored = newAccount(cloud, "floor");
  const floorMs = await onFreshTill(floored, async (storeId) => {
    await layDownSales(storeId, 0, SALES, "");
    return plainDrain(cloud.apiUrl, storeId);
  });
  const pull = await onFreshTill(pushed, () => timedPull());
  const pullFloorMs = await onFreshTill(pushed, (storeId) => plainPull(cloud.apiUrl, storeId));
  return { workMs: push.ms, batches: push.batches, pushed: push.pushed, floorMs, pullMs: pull.ms, pulled: pull.pulled, pullFloorMs };
}

/** The same in a page of the development build: its real bridge and SQL service, its own kelvora.db. */
async function inDesktopProgram(cloud: DevCloud): Promise<Figures> {
  const accounts = ["push", "floor"].map((label) => newAccount(cloud, `desktop-${label}`));
  const pushFigures = await withDesktopPage(async (page) => {
    const signIn = (index: number) =>
      page.session.execute(
        "localStorage.setItem('kelvo_api_url', arguments[0]); localStorage.setItem('auth_token', arguments[1]); localStorage.setItem('auth_token_issued_at', String(Date.now()));",
        cloud.apiUrl,
        accounts[index].token,
      );
    // Each call to the page must answer within the driver's command timeout: the sales go down
    // in parts, and the drains run in the background while this side polls for their end.
    const layDown = async (index: number, prefix: string) => {
      await signIn(index);
      for (let from = 0; from < SALES; from += LAY_DOWN_PART) {
        await page.time("layDownSyncDrain", accounts[index].storeId, from, Math.min(SALES, from + LAY_DOWN_PART), prefix);
      }
    };
    const drained = async (start: string, ...args: unknown[]) => {
      await page.time(start, ...args);
      await page.session.waitFor("return window.kelvoraBench.syncDrainDone()", DRAIN_TIMEOUT_MS);
      return page.time("syncDrainMs");
    };
    await layDown(0, "push-");
    const workMs = await drained("startPushSyncDrain");
    const batches = await page.time("syncDrainBatches");
    const pushed = await page.time("syncDrainPushed");
    await layDown(1, "floor-");
    const floorMs = await drained("startPlainSyncDrain", cloud.apiUrl, accounts[1].storeId);
    return { workMs, batches, pushed, floorMs };
  });
  // A second program, empty, takes the pushed store: first the floor, then (its rows gone) the pull.
  const pullFigures = await withDesktopPage(async (page) => {
    await page.session.execute(
      "localStorage.setItem('kelvo_api_url', arguments[0]); localStorage.setItem('auth_token', arguments[1]); localStorage.setItem('auth_token_issued_at', String(Date.now())); localStorage.setItem('kelvo_active_store_id', arguments[2]);",
      cloud.apiUrl,
      accounts[0].token,
      accounts[0].storeId,
    );
    const drained = async (start: string, ...args: unknown[]) => {
      await page.time(start, ...args);
      await page.session.waitFor("return window.kelvoraBench.syncDrainDone()", DRAIN_TIMEOUT_MS);
      return page.time("syncDrainMs");
    };
    const pullFloorMs = await drained("startPlainPullSyncDrain", cloud.apiUrl, accounts[0].storeId);
    await page.time("forgetPulledRows");
    const pullMs = await drained("startPullSyncDrain", accounts[0].storeId);
    return { pullMs, pulled: await page.time("syncDrainPulled"), pullFloorMs };
  });
  return { ...pushFigures, ...pullFigures };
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

function verdict(ms: number, floorMs: number, goalMs: number | null): string {
  const ratio = ms / floorMs;
  const goal = goalMs === null ? "" : ` (goal < ${goalMs / 1000} s) ${ms < goalMs ? "ok" : "OVER"}`;
  return `${(ms / 1000).toFixed(1).padStart(6)} s${goal}   floor ${(floorMs / 1000).toFixed(1)} s   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}`;
}

function rows(name: string, figures: Figures, goalMs: number | null): string {
  const wall = figures.workMs + (figures.batches - 1) * PAUSE_MS;
  return (
    `${name.padEnd(16)} push work ${verdict(figures.workMs, figures.floorMs, goalMs)}   wall with pauses ${(wall / 1000).toFixed(1)} s over ${figures.batches} batches   pushed ${figures.pushed}\n` +
    `${"".padEnd(16)} pull      ${verdict(figures.pullMs, figures.pullFloorMs, goalMs)}   pulled ${figures.pulled}`
  );
}

for (const level of ["log", "info", "warn", "debug"] as const) console[level] = () => {};
const print = (line: string) => process.stdout.write(`${line}\n`);
const cloud = await startDevCloud();
try {
  const desktop = process.env.DISPLAY ? await inDesktopProgram(cloud) : null;
  const host = await onEngine(cloud, hostRules);
  const browser = await onEngine(cloud, browserEngine);
  print(`${SALES} offline sales (${SALES * 3} queue rows) pushed to the cloud stand-in in batches of ${BATCH}, then pulled into an empty till`);
  print(desktop ? rows("desktop program", desktop, GOAL_DESKTOP_MS) : "desktop program  skipped: no display (bench/sync_drain/run brings one)");
  print(rows("host rules", host, null));
  print(rows("browser engine", browser, GOAL_BROWSER_MS));
  const both = (figures: Figures | null) => (figures ? figures.workMs + figures.pullMs : 0);
  print(`sync_drain: ${(Math.max(both(browser), both(desktop)) / 1000).toFixed(1)} s`);
} finally {
  await cloud.close();
}
