/**
 * Cost of one record write. Inserts products through `insert` (row, queue row, audit row and the
 * audit's queue row) inside one transaction, and the same four rows as plain INSERTs inside one
 * transaction, on the browser engine (sql.js) and on the host's SQL service rules (the Node
 * stand-in used by the tests, one JSON round trip per statement), over a new database and, under
 * the host rules, over the seeded store database of bench/seed. Every timed transaction is rolled
 * back, so the seed stays as it was. The same work then runs from a page of the development build
 * over its real bridge and SQL service (a new kelvora.db). The plain rows are sent the way the
 * record writes send theirs, without waiting. Aim: within 3x of the plain rows.
 * Run: scripts/bench writes   (seeds build/bench/seed/kelvora.db first when missing; brings its
 * own display when none is there)
 */
import {
  initDatabase,
  setActiveStoreId,
  setCurrentUser,
  type Tx,
} from "../../frontend/data/db";
import { ENGINES } from "../../frontend/data/testing/test-database";
import { ensureSeededDatabase, newDatabase, seededHost, type Setup } from "../lib/databases";
import { withDesktopPage } from "../lib/desktop-page";
import { loadAverageLine } from "../lib/load";
import { timedAndRolledBack } from "../lib/rolled-back";
import { plainInserts, throughRecordWrites, WRITES } from "./work";

const ROUNDS = 3;
const GOAL_RATIO = 3;

async function rate(setup: Setup, work: (_: void, tx: Tx) => Promise<void>): Promise<number> {
  const database = setup();
  try {
    await initDatabase();
    setActiveStoreId("store-1");
    setCurrentUser({ id: "user-1" });
    let best = 0;
    for (let round = 0; round < ROUNDS; round++) {
      best = Math.max(best, WRITES / ((await timedAndRolledBack(async () => {}, work)) / 1000));
    }
    return best;
  } finally {
    database.cleanup();
  }
}

await ensureSeededDatabase();

const cases: [string, Setup][] = [
  ...ENGINES.map((engine): [string, Setup] => [`${engine}, new database`, newDatabase(engine)]),
  ["host, seeded database", seededHost],
];
const lines: string[] = [];
const report = (name: string, recordWrites: number, plain: number) => {
  const ratio = plain / recordWrites;
  lines.push(
    `${name.padEnd(22)} insert: ${recordWrites.toFixed(0).padStart(6)}/s   four plain INSERTs: ${plain.toFixed(0).padStart(6)}/s   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}`,
  );
};
let headline = Infinity;
for (const [name, setup] of cases) {
  const recordWrites = await rate(setup, throughRecordWrites);
  report(name, recordWrites, await rate(setup, plainInserts));
  headline = Math.min(headline, recordWrites);
}
let desktopFigure: number | null = null;
if (process.env.DISPLAY) {
  await withDesktopPage(async (page) => {
    const best = async (work: string) => {
      let fastest = Infinity;
      for (let round = 0; round < ROUNDS; round++) fastest = Math.min(fastest, await page.time("rolledBack", work, "store-1", "user-1"));
      return WRITES / (fastest / 1000);
    };
    desktopFigure = await best("recordWrites");
    report("desktop program", desktopFigure, await best("plainInserts"));
  });
}
console.log(`${WRITES} product inserts in one transaction, best of ${ROUNDS}`);
for (const line of lines) console.log(line);
console.log(loadAverageLine());
console.log(desktopFigure === null ? `writes: ${headline.toFixed(0)} inserts/s` : `writes: ${(desktopFigure as number).toFixed(0)} inserts/s`);
