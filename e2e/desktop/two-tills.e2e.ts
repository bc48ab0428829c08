// The desktop program as one till and chromium on the browser engine as the other, selling from one
// batch through the cloud stand-in in this process; and the program killed outright in the middle
// of a push, before and after the stand-in applied it.
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { useServedBrowser } from "../lib/served-browser";
import { singleInstanceOwner, until } from "../lib/single-instance";
import { sqlite3 } from "../lib/sqlite-shell";
import { bundlePageScript, bundleTestPage } from "../lib/test-page";
import type { TillFacts } from "../lib/till-harness";
import { agreedFacts, BATCH, CASHIER, cloudSales, PRODUCT, seedBusiness, type Business } from "../lib/two-tills";
import { DesktopSession, makeUserDirs, type UserDirs } from "../lib/webdriver";

type Result = { success: boolean; pushed: number; pulled: number; error?: string };

/** The calls both kinds of till answer. */
interface Till {
  call<T>(name: "sync" | "signIn" | "sell" | "facts" | "deviceId" | "queued", ...args: unknown[]): Promise<T>;
}

const bundleHarness = () => bundlePageScript(path.join(import.meta.dirname, "till-harness/till-harness.ts"));
const bundleTillPage = () =>
  bundleTestPage({ name: "two-tills", entry: path.join(import.meta.dirname, "../browser/two-tills-page/two-tills-page.tsx"), withSqlEngine: true });

describe("a desktop till and a browser till", () => {
  const served = useServedBrowser(bundleTillPage);
  let cloud: DevCloud;
  let harness: string;
  const sessions: DesktopSession[] = [];
  beforeAll(async () => {
    cloud = await startDevCloud();
    harness = await bundleHarness();
  });
  afterAll(async () => {
    for (const session of sessions) await session.close().catch(() => undefined);
    await cloud?.close();
  });

  /** Ends the session and waits until the program is gone, so the next one does not hand over to it. */
  async function closeDesktop(session: DesktopSession): Promise<void> {
    await session.close().catch(() => undefined);
    await until(() => singleInstanceOwner() === null, "the program is gone");
  }

  /** Starts the program over `dirs`, stores the business's keys and injects the till harness. */
  async function startDesktop(dirs: UserDirs, business: Business): Promise<{ session: DesktopSession; till: Till }> {
    const session = await DesktopSession.start({ dirs });
    sessions.push(session);
    await session.waitForFrameStart();
    await session.execute("for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);", business.storage);
    await session.execute(harness);
    const till: Till = {
      call: (name, ...args) =>
        session.executeAsync(
          `const done = arguments[arguments.length - 1];
           Promise.resolve(window.till[arguments[0]](...arguments[1])).then(done, (error) => done({ thrown: String(error) }));`,
          name,
          args,
        ),
    };
    await expect(session.executeAsync("const done = arguments[arguments.length - 1]; window.till.ready.then(done);")).resolves.toBe("open");
    return { session, till };
  }

  async function openBrowser(business: Business): Promise<Till> {
    const page: Page = await (await served.browser.newContext({ timezoneId: "Africa/Lagos" })).newPage();
    await page.addInitScript((entries) => {
      if (sessionStorage.getItem("seeded")) return;
      sessionStorage.setItem("seeded", "1");
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
    }, business.storage);
    await page.goto(`${served.url}/`);
    await expect(page.evaluate(() => window.till.ready)).resolves.toBe("open");
    return {
      call: (name, ...args) =>
        page.evaluate(([call, values]) => Promise.resolve((window.till[call as "sync"] as (...v: unknown[]) => unknown)(...(values as unknown[]))), [name, args] as const) as never,
    };
  }

  async function firstSyncAndSignIn(till: Till) {
    await expect(till.call<Result>("sync")).resolves.toMatchObject({ success: true });
    await expect(till.call("signIn", CASHIER.username, CASHIER.pin)).resolves.toBe(true);
  }

  /** A sale of `units` on the till, added to what was sold. */
  async function sellOn(till: Till, units: number, sold: { numbers: string[]; units: number }) {
    await till.call("sell", PRODUCT, units);
    const { sales } = await till.call<TillFacts>("facts", BATCH);
    for (const number of sales) if (!sold.numbers.includes(number)) sold.numbers.push(number);
    sold.units += units;
  }

  async function expectAgreement(storeId: string, tills: Till[], sold: { numbers: string[]; units: number }) {
    for (const till of [...tills, tills[0]]) await expect(till.call<Result>("sync")).resolves.toMatchObject({ success: true });
    const expected = agreedFacts(sold);
    for (const till of tills) await expect(till.call("facts", BATCH)).resolves.toEqual(expected);
    expect(cloudSales(cloud, storeId)).toEqual(expected.sales);
    for (const till of tills) await expect(till.call<Result>("sync")).resolves.toMatchObject({ success: true, pushed: 0 });
    for (const till of tills) await expect(till.call("facts", BATCH)).resolves.toEqual(expected);
  }

  it("agree after the desktop till sold while the stand-in cut it off", async () => {
    const business = seedBusiness(cloud);
    const { session, till: desktop } = await startDesktop(makeUserDirs(), business);
    const browser = await openBrowser(business);
    await firstSyncAndSignIn(desktop);
    await firstSyncAndSignIn(browser);
    const sold = { numbers: [] as string[], units: 0 };
    const deviceId = await desktop.call<string>("deviceId");
    cloud.test.cutDevice(deviceId);
    await sellOn(desktop, 2, sold);
    await sellOn(browser, 1, sold);
    await sellOn(desktop, 1, sold);
    await expect(desktop.call<Result>("sync")).resolves.toMatchObject({ success: false });
    await expect(browser.call<Result>("sync")).resolves.toMatchObject({ success: true });
    cloud.test.healDevice(deviceId);
    await expectAgreement(business.store.id, [desktop, browser], sold);
    await closeDesktop(session);
  });

  it.each([
    ["while the stand-in holds the push", "hold"],
    ["after the stand-in applied the push, before it answered", "delay-after"],
  ] as const)("keep every sale once when the program is killed %s", async (_, kind) => {
    const business = seedBusiness(cloud);
    const dirs = makeUserDirs();
    const liveFile = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
    const first = await startDesktop(dirs, business);
    await firstSyncAndSignIn(first.till);
    const sold = { numbers: [] as string[], units: 0 };
    await sellOn(first.till, 1, sold);
    await sellOn(first.till, 2, sold);
    const deviceId = await first.till.call<string>("deviceId");
    const pushesBefore = cloud.test.pushes().length;
    const fault =
      kind === "hold"
        ? cloud.test.addFault({ kind: "hold", method: "POST", path: "/app/sync/push", deviceId, count: 2 })
        : cloud.test.addFault({ kind: "delay-after", ms: 60_000, method: "POST", path: "/app/sync/push", deviceId, count: 1 });
    const arrived = cloud.test.requests({ path: "/app/sync/push" }).length;
    await first.session.execute("void window.till.sync(); return null;");
    await until(() => cloud.test.requests({ path: "/app/sync/push" }).length > arrived, "the push reached the stand-in");
    if (kind === "delay-after") await until(() => cloud.test.pushes().length > pushesBefore, "the stand-in applied the push");

    const program = singleInstanceOwner();
    expect(program).not.toBeNull();
    process.kill(program!, "SIGKILL");
    await until(() => singleInstanceOwner() === null, "the program is gone");
    cloud.test.removeFault(fault);
    await closeDesktop(first.session);

    expect(sqlite3(liveFile, "PRAGMA integrity_check;")).toBe("ok");
    expect(Number(sqlite3(liveFile, "SELECT COUNT(*) FROM _sync_queue WHERE table_name = 'sales';").trim())).toBe(2);

    // The restarted frame holds the token now, so it syncs on start by itself; the harness's run
    // waits for that one to end (two runs of two page copies would share one connection).
    const restartedAt = new Date().toISOString();
    const second = await startDesktop(dirs, business);
    await second.session.waitFor(`return (JSON.parse(localStorage.getItem("kelvo_last_sync_outcome") ?? "{}").at ?? "") > ${JSON.stringify(restartedAt)}`, 60_000);
    const again = await second.till.call<Result>("sync");
    expect(again, JSON.stringify(again)).toMatchObject({ success: true });
    // The frame may queue its own store row changes meanwhile; the sales are what the kill left.
    const left = await second.till.call<{ table_name: string }[]>("queued");
    expect(left.filter((row) => row.table_name.startsWith("sale") || row.table_name === "stock_movements")).toEqual([]);
    expect(cloudSales(cloud, business.store.id)).toEqual([...sold.numbers].sort());
    await closeDesktop(second.session);
  });
});
