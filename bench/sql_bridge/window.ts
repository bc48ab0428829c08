/**
 * The SQL service measured from a page in the desktop window, through the command bridge, beside
 * the same work in-process on the service and directly on the SQLite C API (sql_bridge_bench).
 * (a) `SELECT ?` round trips, beside the web view's own floor in the same window: the same
 * message text posted to the development build's echo handler, which answers at once, with no
 * bridge behind it; and beside an app command, which the bridge answers at once on the main thread
 * (the bridge's checks and routing without the SQL service's threads). The three are timed in
 * alternating batches, so a change in the machine's load falls on all of them alike. (b) 10,000
 * INSERTs inside BEGIN/COMMIT sent one by one, each waited for, and the same 10,000 in one
 * transaction of the data layer, pipelined, (c) one select of 10,000 rows.
 * Aims: (a) SELECT ? at most 1.25x the floor, (b) pipelined under 2 s, (c) under 100 ms.
 * Run through bench/sql_bridge/run, which builds the programs and provides a display.
 */
import { execFileSync } from "node:child_process";
import path from "node:path";
import { BUILD_DIR, DesktopSession } from "../../e2e/lib/webdriver";
import { withDesktopPage } from "../lib/desktop-page";
import { loadAverageLine } from "../lib/load";

const ROUND_TRIP_BATCHES = 40;
const ROUND_TRIPS_PER_BATCH = 100;
const GOAL_RATIO = 1.25;
const ROWS = 10_000;
const SELECT_REPEATS = 7;

type Figures = Record<"round_trip_ms" | "insert_ms" | "select_ms", { service: number; direct: number }>;

// The page's clock may be coarse, so round trips are timed in batches and each batch's mean taken.
const PAGE_SCRIPT = String.raw`
const [phase, batches, perBatch, rows, repeats] = arguments;
const done = arguments[arguments.length - 1];
const ipc = window.__KELVORA_IPC__;
const db = "sqlite:bench.db";
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const run = async () => {
  if (phase === "setup") {
    await ipc.invoke("plugin:sql|load", { db });
    await ipc.invoke("plugin:sql|execute", { db, values: [],
      query: "CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, name TEXT, price REAL, qty INTEGER, note TEXT)" });
    return 0;
  }
  if (phase === "round_trips") {
    // The floor posts what invoke would post for the SELECT ? (its token is as long as the
    // bridge's), to the handler that answers at once.
    const echo = window.webkit.messageHandlers.kelvoraEcho;
    const token = "0".repeat(32);
    const calls = {
      floor: (i) => echo.postMessage('{"cmd":"plugin:sql|select","token":"' + token + '","args":' +
        JSON.stringify({ db, query: "SELECT ?", values: [i] }) + "}"),
      app: (i) => ipc.invoke("set_nav_bar_light", { isLight: i % 2 === 0 }),
      select: (i) => ipc.invoke("plugin:sql|select", { db, query: "SELECT ?", values: [i] }),
    };
    const means = { floor: [], app: [], select: [] };
    for (let b = 0; b < batches; b++) {
      for (const [name, call] of Object.entries(calls)) {
        const start = performance.now();
        for (let i = 0; i < perBatch; i++) await call(i);
        means[name].push((performance.now() - start) / perBatch);
      }
    }
    return { floor: median(means.floor), app: median(means.app), select: median(means.select) };
  }
  if (phase === "insert") {
    const query = "INSERT INTO items (name, price, qty, note) VALUES (?, ?, ?, ?)";
    const start = performance.now();
    await ipc.invoke("plugin:sql|execute", { db, query: "BEGIN", values: [] });
    for (let i = 0; i < rows; i++) {
      await ipc.invoke("plugin:sql|execute", { db, query, values: ["item " + i, i * 1.25, i % 17, null] });
    }
    await ipc.invoke("plugin:sql|execute", { db, query: "COMMIT", values: [] });
    return performance.now() - start;
  }
  const times = [];
  for (let r = 0; r < repeats; r++) {
    const start = performance.now();
    const got = await ipc.invoke("plugin:sql|select", { db, query: "SELECT id, name, price, qty, note FROM items", values: [] });
    times.push(performance.now() - start);
    if (got.length !== rows) throw new Error("select returned " + got.length + " rows");
  }
  return median(times);
};
run().then(done, (error) => done("failed: " + String(error)));
`;

async function inWindow<T = number>(session: DesktopSession, phase: string): Promise<T> {
  const value = await session.executeAsync<T | string>(
    PAGE_SCRIPT,
    phase,
    ROUND_TRIP_BATCHES,
    ROUND_TRIPS_PER_BATCH,
    ROWS,
    SELECT_REPEATS,
  );
  if (typeof value === "string") throw new Error(`${phase}: ${value}`);
  return value;
}

function row(label: string, bridge: number, figures: { service: number; direct: number }): string {
  const cells = [bridge, figures.service, figures.direct].map((v) => v.toFixed(4).padStart(12));
  return `${label.padEnd(40)} ${cells.join(" ")} ${(bridge / figures.direct).toFixed(1).padStart(9)}x  ms`;
}

async function main(): Promise<void> {
  const inProcess = JSON.parse(
    execFileSync(path.join(BUILD_DIR, "bench/sql_bridge/sql_bridge_bench"), ["--json"], { encoding: "utf8" }),
  ) as Figures;

  const session = await DesktopSession.start();
  let trips: { floor: number; app: number; select: number }, insert: number, select: number, pipelined: number;
  try {
    await session.waitFor("return document.readyState === 'complete'");
    await inWindow(session, "setup");
    trips = await inWindow(session, "round_trips");
    insert = await inWindow(session, "insert");
    select = await inWindow(session, "select");
    pipelined = await withDesktopPage((page) => page.time("pipelinedInserts", ROWS), session);
  } finally {
    await session.close();
  }

  const ratio = trips.select / trips.floor;
  console.log(`${"".padEnd(40)} ${"page bridge".padStart(12)} ${"service".padStart(12)} ${"direct C API".padStart(12)} ${"bridge/direct".padStart(10)}`);
  console.log(row("(a) SELECT ? round trip, median", trips.select, inProcess.round_trip_ms));
  console.log(`${"(a) web view floor (echo), median".padEnd(40)} ${trips.floor.toFixed(4).padStart(12)}`);
  console.log(`${"(a) app command answered at once, median".padEnd(40)} ${trips.app.toFixed(4).padStart(12)}   ${(trips.app / trips.floor).toFixed(2)}x the floor`);
  console.log(`${"(a) SELECT ? against the floor".padEnd(40)} ${ratio.toFixed(2).padStart(11)}x   (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}`);
  console.log(row("(b) 10,000 INSERTs in BEGIN/COMMIT", insert, inProcess.insert_ms));
  console.log(row("(b) the same, pipelined by the data layer", pipelined, inProcess.insert_ms) + `   (goal < 2000 ms) ${pipelined < 2000 ? "ok" : "OVER"}`);
  console.log(row("(c) select of 10,000 rows, median", select, inProcess.select_ms));
  console.log(loadAverageLine());
  console.log(`sql_bridge: ${ratio.toFixed(2)} x the web view's script-message round trip (SELECT ? ${trips.select.toFixed(4)} ms)`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
