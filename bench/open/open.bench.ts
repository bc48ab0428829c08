/**
 * Time of `initDatabase` (pragmas, base schema and the migration pass) on a new database and on
 * the seeded store database (bench/seed), for the host engine and the browser engine side by side.
 *
 * The host engine runs against the Node stand-in of the host's SQL service (same commands, JSON
 * round trip per statement, one SQLite connection); the browser engine is sql.js over the image.
 * The slowest statements of each seeded open are listed, so a step that scans a large table shows.
 *
 * Run: scripts/bench open   (seeds build/bench/seed/kelvora.db first when missing)
 */
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import initSqlJs from "sql.js";
import { createDatabaseCore, DATABASE_URL, type DatabaseEnvironment } from "../../frontend/data/core";
import { loadHostDatabase } from "../../frontend/data/engines/host-sql";
import { createMemoryPersistence } from "../../frontend/data/testing/test-database";
import { createNodeHostSql } from "../../frontend/data/testing/node-host-sql";
import { DEFAULT_SEED_FILE, seedDatabase } from "../seed/seed.bench";

const GOAL_SEEDED_HOST_MS = 300;
const RUNS = 5;

interface Timing {
  ms: number;
  slowest: { sql: string; ms: number }[];
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** Opens through a fresh core: one page load. */
async function timeOpen(env: DatabaseEnvironment): Promise<number> {
  const core = createDatabaseCore(env);
  const started = performance.now();
  await core.initDatabase();
  return performance.now() - started;
}

async function hostOpen(dir: string): Promise<Timing> {
  const times: number[] = [];
  let slowest: { sql: string; ms: number }[] = [];
  for (let run = 0; run < RUNS; run++) {
    const host = createNodeHostSql(dir);
    const statements: { sql: string; ms: number }[] = [];
    const invoke: typeof host.invoke = async (command, args) => {
      const started = performance.now();
      try {
        return await host.invoke(command, args);
      } finally {
        statements.push({ sql: String(args?.query ?? command), ms: performance.now() - started });
      }
    };
    const env: DatabaseEnvironment = {
      isDesktopHost: () => true,
      loadHostDatabase: (url) => loadHostDatabase(url, invoke),
      loadBrowserEngine: () => initSqlJs(),
      browser: createMemoryPersistence(),
      emitReadOnlyWriteBlocked: () => {},
    };
    times.push(await timeOpen(env));
    slowest = statements.sort((a, b) => b.ms - a.ms).slice(0, 5);
    host.closeAll();
  }
  return { ms: median(times), slowest };
}

async function browserOpen(image: Uint8Array | null): Promise<Timing> {
  const times: number[] = [];
  const SQL = await initSqlJs();
  for (let run = 0; run < RUNS; run++) {
    const persistence = createMemoryPersistence();
    persistence.image = image;
    const env: DatabaseEnvironment = {
      isDesktopHost: () => false,
      loadHostDatabase: () => Promise.reject(new Error("not under the host")),
      loadBrowserEngine: async () => SQL,
      browser: persistence,
      emitReadOnlyWriteBlocked: () => {},
    };
    times.push(await timeOpen(env));
  }
  return { ms: median(times), slowest: [] };
}

const fmt = (ms: number) => `${ms.toFixed(1)} ms`.padStart(11);

async function main() {
  if (!fs.existsSync(DEFAULT_SEED_FILE)) {
    console.log("seeding the store database first…");
    await seedDatabase(DEFAULT_SEED_FILE);
  }
  const fresh = fs.mkdtempSync(path.join(os.tmpdir(), "kelvora-open-"));
  const seededDir = path.dirname(DEFAULT_SEED_FILE);
  if (path.basename(DEFAULT_SEED_FILE) !== DATABASE_URL.slice("sqlite:".length)) throw new Error("seed file name");

  const results: [string, Timing, Timing | string][] = [];
  // A new database: the first open creates it; the median covers the opens after.
  const hostNew = await hostOpen(fresh);
  const browserNew = await browserOpen(null);
  results.push(["new database", hostNew, browserNew]);

  const hostSeeded = await hostOpen(seededDir);
  let browserSeeded: Timing | string;
  try {
    browserSeeded = await browserOpen(new Uint8Array(fs.readFileSync(DEFAULT_SEED_FILE)));
  } catch (error) {
    browserSeeded = `not measured: ${error instanceof Error ? error.message : String(error)}`;
  }
  results.push(["seeded database", hostSeeded, browserSeeded]);
  fs.rmSync(fresh, { recursive: true, force: true });

  console.log(`initDatabase, median of ${RUNS} opens`);
  console.log(`${"".padEnd(18)}${"host".padStart(11)}${"browser".padStart(11)}`);
  for (const [name, host, browser] of results) {
    console.log(`${name.padEnd(18)}${fmt(host.ms)}${typeof browser === "string" ? `   ${browser}` : fmt(browser.ms)}`);
  }
  console.log("slowest statements of a seeded host open:");
  for (const { sql, ms } of hostSeeded.slowest) console.log(`  ${fmt(ms)}  ${sql.replace(/\s+/g, " ").slice(0, 90)}`);
  console.log(`goal: seeded open under the host below ${GOAL_SEEDED_HOST_MS} ms`);
  console.log(`open: ${hostSeeded.ms.toFixed(1)} ms`);
}

await main();
