/**
 * `verifyStockIntegrity` over 1,000,000 movements on 50,000 batches of one store, in the desktop
 * program through its real bridge, under the host's rules on the Node stand-in of its SQL service,
 * and on the browser engine; each beside one plain grouped SUM over the same movements on the same
 * engine. Aim: under 2 s in the desktop program and within 2x of the plain SUM; under 5 s on the
 * browser engine.
 * Run: scripts/bench stock_integrity
 */
import { initDatabase, query, setActiveStoreId } from "../../frontend/data/db";
import { verifyStockIntegrity } from "../../frontend/stock/stock-integrity";
import { browserOn, hostOn, type Setup } from "../lib/databases";
import { startOnCopyOf, withDesktopPage } from "../lib/desktop-page";
import { BATCHES, ensureIntegrityDatabase, MOVEMENTS_PER_BATCH, PLAIN_SUM_SQL, STORE_ID } from "./work";
import { fastestOf, timed } from "../lib/timing";

const ROUNDS = 3;
const DESKTOP_GOAL_MS = 2000;
const BROWSER_GOAL_MS = 5000;
const RATIO_GOAL = 2;

const best = (work: () => Promise<number>) => fastestOf(ROUNDS, work);

const verdict = (ok: boolean) => (ok ? "ok" : "OVER");
const lines: string[] = [];
const line = (name: string, verify: number, floor: number, goalMs: number | null) => {
  const ratio = verify / floor;
  const goal = goalMs === null ? "" : ` (goal < ${goalMs} ms) ${verdict(verify < goalMs)}`;
  lines.push(
    `${name.padEnd(22)} verify: ${verify.toFixed(1).padStart(8)} ms${goal}   plain grouped SUM: ${floor.toFixed(1).padStart(8)} ms   cost ${ratio.toFixed(2)}x (goal <= ${RATIO_GOAL}x) ${verdict(ratio <= RATIO_GOAL)}`,
  );
};

const file = await ensureIntegrityDatabase();
const engines: [string, Setup, number | null][] = [
  ["host rules (Node)", hostOn(file), null],
  ["browser engine", browserOn(file), BROWSER_GOAL_MS],
];
let browser = NaN;
for (const [name, setup, goal] of engines) {
  const database = setup();
  try {
    await initDatabase();
    setActiveStoreId(STORE_ID);
    const report = await verifyStockIntegrity();
    if (report.checked !== BATCHES) throw new Error(`${name}: checked ${report.checked} batches`);
    const verify = await best(() => timed(verifyStockIntegrity));
    const floor = await best(() => timed(() => query(PLAIN_SUM_SQL)));
    line(name, verify, floor, goal);
    if (goal !== null) browser = verify;
  } finally {
    database.cleanup();
  }
}

let desktop: number | null = null;
if (process.env.DISPLAY) {
  const session = await startOnCopyOf(file);
  try {
    await withDesktopPage(async (page) => {
      const verify = await best(() => page.time("stockIntegrity", STORE_ID));
      const floor = await best(() => page.time("timedQuery", PLAIN_SUM_SQL));
      line("desktop program", verify, floor, DESKTOP_GOAL_MS);
      desktop = verify;
    }, session);
  } finally {
    await session.close();
  }
}
console.log(`${BATCHES.toLocaleString("en")} batches, ${(BATCHES * MOVEMENTS_PER_BATCH).toLocaleString("en")} movements; best of ${ROUNDS}`);
for (const text of lines) console.log(text);
console.log(`stock_integrity: ${(desktop ?? browser).toFixed(1)} ms`);
