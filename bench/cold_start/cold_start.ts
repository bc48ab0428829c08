/**
 * Cold start to the PIN entry, on the seeded store database (bench/seed) with a signed-in user
 * stored, one recent user and a fresh session, so the window opens locked on that user's PIN entry.
 *
 * Desktop: from the start of the real program's process under Xvfb to its PIN field taking a typed
 * digit. Browser build: from the navigation in a fresh chromium profile with the HTTP cache cleared
 * to the same, on a cut-down copy of the seed (see `BROWSER_ROWS_PER_TABLE`). Beside each: the page's first paint, the 4th digit to the unlocked page and the
 * resident memory (the program with its web-view processes; chromium's renderer). Aim: under
 * 1.5 s on both. Run through bench/cold_start/run, which provides a display and a session bus.
 */
import { readdirSync, readFileSync, realpathSync } from "node:fs";
import { performance } from "node:perf_hooks";
import { launchChromium } from "../../e2e/lib/chromium";
import { asTestBrowser } from "../../e2e/lib/served-browser";
import { startOffMachineGuard } from "../../e2e/lib/off-machine-guard";
import { startStaticServer } from "../../e2e/lib/static-server";
import { DesktopSession, DEV_PROGRAM, makeUserDirs, type UserDirs } from "../../e2e/lib/webdriver";
import {
  browserImage,
  desktopDatabase,
  ensureSeed,
  prepareSeededDatabase,
  SEED_PIN,
  storeDesktopSession,
  writeBrowserDevice,
} from "../lib/seeded-device";
import { median } from "../lib/timing";

const AIM_MS = 1500;
const RUNS = 3;
const PIN_FIELD = "[aria-label=PIN]";

interface Run {
  /** Start (process or navigation) to the first digit taken. */
  toDigitMs: number;
  firstPaintMs: number | null;
  fourthDigitToUnlockedMs: number;
  residentBytes: number;
  processes: number;
}

/**
 * The browser build keeps its whole database as one image in memory, which the 1.5 GB seed does
 * not fit: its copy keeps the seed's schema, store and staff and at most this many rows of each
 * other table.
 */
const BROWSER_ROWS_PER_TABLE = 5_000;

const mib = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(0)} MiB`;

/** Watches, in the page, for the 4th digit's key press and the lock screen giving way to the page. */
const WATCH_UNLOCK = `
  window.__coldStart = {};
  document.addEventListener("keydown", (event) => { if (event.key === "4") window.__coldStart.fourth = performance.now(); }, true);
  const unlocked = () => document.querySelector("[data-slot=lock-overlay]") === null && document.querySelector("[data-slot=page-content]") !== null;
  new MutationObserver(() => { if (window.__coldStart.unlocked === undefined && unlocked()) window.__coldStart.unlocked = performance.now(); })
    .observe(document.body, { childList: true, subtree: true });`;
const FIRST_PAINT = `return (performance.getEntriesByType("paint").find((entry) => entry.name === "first-contentful-paint")
  ?? performance.getEntriesByType("paint")[0])?.startTime ?? null;`;

// --- /proc readings ---------------------------------------------------------------------------

const CLOCK_TICKS = 100;

function statFields(pid: number): string[] {
  const text = readFileSync(`/proc/${pid}/stat`, "utf8");
  return text.slice(text.lastIndexOf(")") + 2).split(" ");
}

/** How long ago the process started, in ms (to the kernel's 10 ms tick). */
function processAgeMs(pid: number): number {
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return (uptime - Number(statFields(pid)[19]) / CLOCK_TICKS) * 1000;
}

function residentBytes(pid: number): number {
  const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return match ? Number(match[1]) * 1024 : 0;
}

function livePids(): number[] {
  return readdirSync("/proc").filter((name) => /^\d+$/.test(name)).map(Number);
}

function descendants(root: number): number[] {
  const parents = new Map<number, number>();
  for (const pid of livePids()) {
    try {
      parents.set(pid, Number(statFields(pid)[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [root];
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (found.includes(parent) && !found.includes(pid)) {
        found.push(pid);
        grew = true;
      }
    }
  }
  return found;
}

/** The program's process of this run: the one started from the development build with these directories. */
function programPid(dirs: UserDirs): number {
  const program = realpathSync(DEV_PROGRAM);
  for (const pid of livePids()) {
    try {
      if (realpathSync(`/proc/${pid}/exe`) !== program) continue;
      if (readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`XDG_CONFIG_HOME=${dirs.config}`)) return pid;
    } catch {
      // not ours to read, or gone
    }
  }
  throw new Error("the program's process was not found");
}

// --- desktop ----------------------------------------------------------------------------------

async function desktopRun(dirs: UserDirs): Promise<Run> {
  const session = await DesktopSession.start({ dirs });
  try {
    const pid = programPid(dirs);
    let toDigitMs = 0;
    for (const deadline = Date.now() + 120_000; Date.now() < deadline; ) {
      // Before the page exists the window may refuse scripts: that counts as not yet.
      const taken = await session.execute<string | null>(`return document.querySelector("${PIN_FIELD}")?.value ?? null`).catch(() => null);
      if (taken === "1") {
        toDigitMs = processAgeMs(pid);
        break;
      }
      if (taken === "") await session.typeInto(PIN_FIELD, "1").catch(() => undefined);
    }
    if (toDigitMs === 0) throw new Error("the PIN entry never took a digit");
    const navigationAfterStart = processAgeMs(pid) - (await session.execute<number>("return performance.now()"));
    const paint = await session.execute<number | null>(FIRST_PAINT);
    await session.execute(WATCH_UNLOCK);
    await session.typeInto(PIN_FIELD, SEED_PIN.slice(1));
    await session.waitFor("return window.__coldStart.unlocked !== undefined", 30_000);
    const fourthDigitToUnlockedMs = await session.execute<number>("return window.__coldStart.unlocked - window.__coldStart.fourth");
    const family = descendants(pid);
    return {
      toDigitMs,
      firstPaintMs: paint === null ? null : navigationAfterStart + paint,
      fourthDigitToUnlockedMs,
      residentBytes: family.reduce((sum, member) => sum + residentBytes(member), 0),
      processes: family.length,
    };
  } finally {
    await session.close();
  }
}

async function desktop(): Promise<Run[]> {
  const dirs = makeUserDirs();
  prepareSeededDatabase(desktopDatabase(dirs));
  // The first start opens the database as a device that has run before and stores the session.
  await storeDesktopSession(dirs);
  const runs: Run[] = [];
  for (let run = 0; run < RUNS; run++) runs.push(await desktopRun(dirs));
  return runs;
}

// --- browser ----------------------------------------------------------------------------------

async function browser(): Promise<Run[]> {
  const bytes = browserImage(BROWSER_ROWS_PER_TABLE);
  const server = await startStaticServer();
  const guard = await startOffMachineGuard();
  const chromium = asTestBrowser(await launchChromium(guard));
  const runs: Run[] = [];
  try {
    for (let run = 0; run < RUNS; run++) {
      const context = await chromium.newContext({ serviceWorkers: "block", viewport: { width: 1280, height: 800 } });
      const page = await context.newPage();
      await writeBrowserDevice(page, server.url, bytes);
      const cdp = await context.newCDPSession(page);
      await cdp.send("Network.clearBrowserCache");

      const started = performance.now();
      await page.goto(`${server.url}/dashboard`, { waitUntil: "commit" });
      const field = page.locator(PIN_FIELD);
      let toDigitMs = 0;
      for (;;) {
        const taken = await field.inputValue({ timeout: 60_000 });
        if (taken === "1") {
          toDigitMs = performance.now() - started;
          break;
        }
        if (taken === "") await field.press("1", { timeout: 60_000 });
      }
      const paint = await page.evaluate(`(() => { ${FIRST_PAINT} })()`);
      await page.evaluate(WATCH_UNLOCK);
      await field.pressSequentially(SEED_PIN.slice(1));
      await page.waitForFunction("window.__coldStart.unlocked !== undefined", undefined, { timeout: 60_000 });
      const fourthDigitToUnlockedMs = (await page.evaluate("window.__coldStart.unlocked - window.__coldStart.fourth")) as number;

      const info = (await (await chromium.newBrowserCDPSession()).send("SystemInfo.getProcessInfo")) as { processInfo: { type: string; id: number }[] };
      const renderers = info.processInfo.filter((entry) => entry.type === "renderer").map((entry) => entry.id);
      runs.push({
        toDigitMs,
        firstPaintMs: typeof paint === "number" ? paint : null,
        fourthDigitToUnlockedMs,
        residentBytes: renderers.reduce((sum, pid) => sum + residentBytes(pid), 0),
        processes: renderers.length,
      });
      await context.close();
    }
  } finally {
    await chromium.close();
    await guard.close();
    await server.close();
  }
  return runs;
}

function report(label: string, runs: Run[], start: string, memory: string): number {
  const toDigit = median(runs.map((run) => run.toDigitMs));
  const paints = runs.map((run) => run.firstPaintMs).filter((value): value is number => value !== null);
  const last = runs[runs.length - 1];
  console.log(`${label}: ${start} to a typed PIN digit taken: ${toDigit.toFixed(0)} ms (median of ${runs.length}; aim under ${AIM_MS} ms)`);
  console.log(`  first paint: ${paints.length ? `${median(paints).toFixed(0)} ms` : "not reported"}`);
  console.log(`  4th digit to the unlocked page: ${median(runs.map((run) => run.fourthDigitToUnlockedMs)).toFixed(0)} ms`);
  console.log(`  resident memory: ${mib(last.residentBytes)} (${memory}, ${last.processes} process${last.processes === 1 ? "" : "es"})`);
  return toDigit;
}

await ensureSeed();
const desktopRuns = await desktop();
const browserRuns = await browser();
const desktopMs = report("desktop", desktopRuns, "process start", "program and web-view processes");
report("browser", browserRuns, "navigation", "chromium renderer");
console.log(`cold_start: ${desktopMs.toFixed(0)} ms`);
