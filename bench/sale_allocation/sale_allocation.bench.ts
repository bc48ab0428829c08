/**
 * Cost of allocating one sale's stock. A 20-line sale where every line spans 3 batches goes through
 * `recordSaleItemStock` inside one transaction (line, batch rows, sale movements, batch recomputes,
 * each with its queue and audit rows), and the same rows go in as hand-written plain statements as
 * the floor. Runs on the host's SQL service rules (the Node stand-in, one JSON round trip per
 * statement) and on the browser engine (sql.js), each over a new database and over the seeded
 * store database of bench/seed (2,000,000 movements), so the cost per movement can be compared
 * across ledger sizes. Every timed transaction is rolled back.
 * The same sale then runs from a page of the development build over a copy of the seeded database,
 * through its real bridge and SQL service.
 * Aim: under 25 ms per sale under the host rules and under 50 ms in the desktop program, within 3x
 * of the floor, flat in the ledger size.
 * Run: scripts/bench sale_allocation   (seeds build/bench/seed/kelvora.db first when missing; brings
 * its own display when none is there)
 */
import { initDatabase, setActiveStoreId, setCurrentUser, type Tx } from "../../frontend/data/db";
import { connectStockLedger } from "../../frontend/stock";
import { SEED_STORE_ID } from "../seed/ids";
import { ensureSeededDatabase, newDatabase, seededBrowser, seededHost, type Setup } from "../lib/databases";
import { startOnCopyOf, withDesktopPage } from "../lib/desktop-page";
import { DEFAULT_SEED_FILE } from "../seed/seed.bench";
import { loadAverageLine } from "../lib/load";
import { timedAndRolledBack } from "../lib/rolled-back";
import { BATCHES_PER_LINE, LINES, layDownSale, plainStatements, throughAllocation, USER_ID, type SaleFixture } from "./work";

const ROUNDS = 7;
const GOAL_MS = 25;
const GOAL_RATIO = 3;
const DESKTOP_GOAL_MS = 50;

async function bestOf(setup: Setup, work: (sale: SaleFixture, tx: Tx) => Promise<void>): Promise<number> {
  const database = setup();
  try {
    await initDatabase();
    setActiveStoreId(SEED_STORE_ID);
    setCurrentUser({ id: USER_ID });
    let best = Infinity;
    for (let round = 0; round < ROUNDS; round++) best = Math.min(best, await timedAndRolledBack(layDownSale, work));
    return best;
  } finally {
    database.cleanup();
  }
}

await ensureSeededDatabase();

connectStockLedger();
const movements = LINES * BATCHES_PER_LINE;
const cases: Array<[string, Setup, boolean]> = [
  ["host, new database", newDatabase("host"), false],
  ["host, seeded database", seededHost, true],
  ["browser, new database", newDatabase("browser"), false],
  ["browser, seeded database", seededBrowser, false],
];
const lines: string[] = [];
let headline = NaN;
for (const [name, setup, isHeadline] of cases) {
  const allocation = await bestOf(setup, throughAllocation);
  const floor = await bestOf(setup, plainStatements);
  const ratio = allocation / floor;
  if (isHeadline) headline = allocation;
  const goals = name.startsWith("host") ? ` (goal < ${GOAL_MS} ms) ${allocation < GOAL_MS ? "ok" : "OVER"}` : "";
  lines.push(
    `${name.padEnd(26)} allocation: ${allocation.toFixed(1).padStart(7)} ms${goals}   per movement: ${(allocation / movements).toFixed(3)} ms   plain statements: ${floor.toFixed(1).padStart(7)} ms   cost ${ratio.toFixed(2)}x (goal <= ${GOAL_RATIO}x) ${ratio <= GOAL_RATIO ? "ok" : "OVER"}`,
  );
}
// The desktop program over a copy of the seeded database, through its real bridge.
let desktop: number | null = null;
if (process.env.DISPLAY) {
  const session = await startOnCopyOf(DEFAULT_SEED_FILE);
  try {
    await withDesktopPage(async (page) => {
      const best = async (work: string) => {
        let fastest = Infinity;
        for (let round = 0; round < ROUNDS; round++) fastest = Math.min(fastest, await page.time("rolledBackSale", work));
        return fastest;
      };
      const allocation = await best("allocation");
      const floor = await best("plainStatements");
      desktop = allocation;
      lines.push(
        `${"desktop, seeded database".padEnd(26)} allocation: ${allocation.toFixed(1).padStart(7)} ms (goal < ${DESKTOP_GOAL_MS} ms) ${allocation < DESKTOP_GOAL_MS ? "ok" : "OVER"}   per movement: ${(allocation / movements).toFixed(3)} ms   plain statements: ${floor.toFixed(1).padStart(7)} ms   cost ${(allocation / floor).toFixed(2)}x`,
      );
    }, session);
  } finally {
    await session.close();
  }
}
console.log(`${LINES}-line sale, ${BATCHES_PER_LINE} batches per line (${movements} sale movements), best of ${ROUNDS}`);
for (const line of lines) console.log(line);
console.log(loadAverageLine());
console.log(`sale_allocation: ${(desktop ?? headline).toFixed(1)} ms`);
