/**
 * Time of `initDatabase` (pragmas, base schema and the migration pass) on a new database and on
 * the seeded store database (bench/seed), for the host engine and the browser engine side by side.
 *
 * The host engine runs against the Node stand-in of the host's SQL service (same commands, JSON
 * round trip per statement, one SQLite connection); the browser engine is sql.js over the image.
 * With a display and build/kelvora-dev at hand, the commands of that open are also replayed from a
 * page of the real desktop program through its bridge and SQL service (run the bench under
 * `xvfb-run -a dbus-run-session`). The slowest statements of a seeded open are listed, so a step
 * that scans a large table shows.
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
import { DesktopSession, DEV_PROGRAM, makeUserDirs } from "../../e2e/lib/webdriver";
import { median } from "../lib/timing";
import { DEFAULT_SEED_FILE, seedDatabase } from "../seed/seed.bench";

const GOAL_SEEDED_HOST_MS = 300;
const RUNS = 5;

interface Timing {
  ms: number;
  slowest: { sql: string; ms: number }[];
  /** The bridge commands of the last open, for the replay in the desktop program. */
  commands: [string, unknown][];
}

const IDENTIFIER = "com.brantwell.kelvora";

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
  let commands: [string, unknown][] = [];
  for (let run = 0; run < RUNS; run++) {
    const host = createNodeHostSql(dir);
    const statements: { sql: string; ms: number }[] = [];
    commands = [];
    const invoke: typeof host.invoke = async (command, args) => {
      commands.push([command, args]);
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
  return { ms: median(times), slowest, commands };
}

/** Replays an open's commands from a page of the real program over a copy of the database. */
async function desktopReplay(commands: [string, unknown][], database: string | null): Promise<number | string> {
  if (!process.env.DISPLAY || !fs.existsSync(DEV_PROGRAM)) return "not measured (needs a display and build/kelvora-dev)";
  const dirs = makeUserDirs();
  const config = path.join(dirs.config, IDENTIFIER);
  fs.mkdirSync(config, { recursive: true });
  if (database) fs.copyFileSync(database, path.join(config, "kelvora.db"));
  const session = await DesktopSession.start({ dirs });
  try {
    await session.waitFor("return window.__KELVORA_IPC__ !== undefined");
    const times: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      times.push(
        await session.executeAsync<number>(
          `const [commands, done] = arguments; const started = performance.now();
           (async () => { for (const [command, args] of commands) {
             try { await window.__KELVORA_IPC__.invoke(command, args); } catch { /* as the open: quiet steps */ } } })()
             .then(() => done(performance.now() - started));`,
          commands,
        ),
      );
    }
    return median(times);
  } finally {
    await session.close();
    // The copy is large; the rest of the directory the program may still be writing to.
    fs.rmSync(path.join(config, "kelvora.db"), { force: true });
  }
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
  return { ms: median(times), slowest: [], commands: [] };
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

  type Column = number | string;
  const results: [string, Column, Column, Column][] = [];
  // A new database: the first open creates it; the median covers the opens after.
  const hostNew = await hostOpen(fresh);
  const browserNew = await browserOpen(null);
  results.push(["new database", hostNew.ms, browserNew.ms, await desktopReplay(hostNew.commands, null)]);

  const hostSeeded = await hostOpen(seededDir);
  let browserSeeded: Column;
  try {
    browserSeeded = (await browserOpen(new Uint8Array(fs.readFileSync(DEFAULT_SEED_FILE)))).ms;
  } catch (error) {
    browserSeeded = `not measured: ${error instanceof Error ? error.message : String(error)}`;
  }
  results.push(["seeded database", hostSeeded.ms, browserSeeded, await desktopReplay(hostSeeded.commands, DEFAULT_SEED_FILE)]);
  fs.rmSync(fresh, { recursive: true, force: true });

  const cell = (value: Column) => (typeof value === "number" ? fmt(value) : `  ${value}`);
  console.log(`initDatabase, median of ${RUNS} opens`);
  console.log(`${"".padEnd(18)}${"host".padStart(11)}${"browser".padStart(11)}${"desktop".padStart(11)}`);
  for (const [name, host, browser, desktop] of results) {
    console.log(`${name.padEnd(18)}${cell(host)}${cell(browser)}${cell(desktop)}`);
  }
  console.log(`  host: the stand-in of the SQL service; desktop: the same ${hostSeeded.commands.length} commands through the real bridge`);
  console.log("slowest statements of a seeded host open:");
  for (const { sql, ms } of hostSeeded.slowest) console.log(`  ${fmt(ms)}  ${sql.replace(/\s+/g, " ").slice(0, 90)}`);
  const seededDesktop = results[1][3];
  const headline = typeof seededDesktop === "number" ? seededDesktop : hostSeeded.ms;
  console.log(`goal: seeded open under the host below ${GOAL_SEEDED_HOST_MS} ms`);
  console.log(`open: ${headline.toFixed(1)} ms`);
}

await main();
