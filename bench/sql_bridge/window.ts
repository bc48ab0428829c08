/**
 * The SQL service measured from a page in the desktop window, through the command bridge, beside
 * the same work in-process on the service and directly on the SQLite C API (sql_bridge_bench).
 * (a) `SELECT ?` round trips, beside an app command that the bridge answers at once on the main
 * thread (the bridge's floor: the web view's script message with reply plus the bridge's own
 * checks), (b) 10,000 INSERTs inside BEGIN/COMMIT sent one by one, each waited
 * for, and the same 10,000 in one transaction of the data layer, pipelined, (c) one select of
 * 10,000 rows. Aims: (a) under 0.2 ms, (b) pipelined under 2 s, (c) under 100 ms.
 * Run through bench/sql_bridge/run, which builds the programs and provides a display.
 */
import { execFileSync } from "node:child_process";
import path from "node:path";
import { BUILD_DIR, DesktopSession } from "../../e2e/lib/webdriver";
import { withDesktopPage } from "../lib/desktop-page";

const ROUND_TRIP_BATCHES = 20;
const ROUND_TRIPS_PER_BATCH = 250;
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
  if (phase === "round_trip" || phase === "app_round_trip") {
    // An app command is answered at once on the main thread: the bridge's own floor.
    const call = phase === "round_trip"
      ? (i) => ipc.invoke("plugin:sql|select", { db, query: "SELECT ?", values: [i] })
      : (i) => ipc.invoke("set_nav_bar_light", { isLight: i % 2 === 0 });
    const means = [];
    for (let b = 0; b < batches; b++) {
      const start = performance.now();
      for (let i = 0; i < perBatch; i++) await call(i);
      means.push((performance.now() - start) / perBatch);
    }
    return median(means);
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

async function inWindow(session: DesktopSession, phase: string): Promise<number> {
  const value = await session.executeAsync<number | string>(
    PAGE_SCRIPT,
    phase,
    ROUND_TRIP_BATCHES,
    ROUND_TRIPS_PER_BATCH,
    ROWS,
    SELECT_REPEATS,
  );
  if (typeof value !== "number") throw new Error(`${phase}: ${value}`);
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
  let roundTrip: number, appRoundTrip: number, insert: number, select: number, pipelined: number;
  try {
    await session.waitFor("return document.readyState === 'complete'");
    await inWindow(session, "setup");
    appRoundTrip = await inWindow(session, "app_round_trip");
    roundTrip = await inWindow(session, "round_trip");
    insert = await inWindow(session, "insert");
    select = await inWindow(session, "select");
    pipelined = await withDesktopPage((page) => page.time("pipelinedInserts", ROWS), session);
  } finally {
    await session.close();
  }

  console.log(`${"".padEnd(40)} ${"page bridge".padStart(12)} ${"service".padStart(12)} ${"direct C API".padStart(12)} ${"bridge/direct".padStart(10)}`);
  console.log(row("(a) SELECT ? round trip, median", roundTrip, inProcess.round_trip_ms));
  console.log(
    `${"(a) app command answered at once, median".padEnd(40)} ${appRoundTrip.toFixed(4).padStart(12)}   SELECT ? is ${(roundTrip / appRoundTrip).toFixed(2)}x of it (goal <= 1.25x) ${roundTrip / appRoundTrip <= 1.25 ? "ok" : "OVER"}`,
  );
  console.log(row("(b) 10,000 INSERTs in BEGIN/COMMIT", insert, inProcess.insert_ms));
  console.log(row("(b) the same, pipelined by the data layer", pipelined, inProcess.insert_ms) + `   (goal < 2000 ms) ${pipelined < 2000 ? "ok" : "OVER"}`);
  console.log(row("(c) select of 10,000 rows, median", select, inProcess.select_ms));
  console.log(`sql_bridge: ${roundTrip.toFixed(4)} ms`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
