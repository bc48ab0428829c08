// The desktop program as one till and chromium on the browser engine as the other, selling from one
// batch through the cloud stand-in in this process under the replication runs' faults (the desktop
// till is B, the one a partition cuts off); and the program killed outright in the middle of a
// push, before and after the stand-in applied it.
import path from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { bundleTillPage, openBrowserTill } from "../lib/browser-till";
import { joinTill, REPLICATION_RUNS, runReplication, type ReplicaTill, type SyncOutcomeResult as Result } from "../lib/replication-runs";
import { useServedBrowser } from "../lib/served-browser";
import { singleInstanceOwner, until } from "../lib/single-instance";
import { sqlite3 } from "../lib/sqlite-shell";
import { bundlePageScript } from "../lib/test-page";
import type { TillFacts } from "../lib/till-harness";
import { BATCH, cloudSales, PRODUCT, seedBusiness, type Business } from "../lib/two-tills";
import { DesktopSession, makeUserDirs, type UserDirs } from "../lib/webdriver";

const bundleHarness = () => bundlePageScript(path.join(import.meta.dirname, "till-harness/till-harness.ts"));

describe("a desktop till and a browser till", () => {
  const served = useServedBrowser(bundleTillPage);
  let cloud: DevCloud;
  let harness: string;
  let sessions: DesktopSession[] = [];
  beforeAll(async () => {
    cloud = await startDevCloud();
    harness = await bundleHarness();
  });
  afterEach(async () => {
    for (const session of sessions.reverse()) await session.close().catch(() => undefined);
    sessions = [];
    await until(() => singleInstanceOwner() === null, "the program is gone");
  });
  afterAll(async () => {
    await cloud?.close();
  });

  /** Starts the program over `dirs`, stores the business's keys and injects the till harness. */
  async function startDesktop(dirs: UserDirs, business: Business): Promise<{ session: DesktopSession; till: ReplicaTill }> {
    const session = await DesktopSession.start({ dirs });
    sessions.push(session);
    await session.waitForFrameStart();
    await session.execute("for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);", business.storage);
    await session.execute(harness);
    const till: ReplicaTill = {
      deviceId: "",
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

  const openDesktop = async (business: Business) => (await startDesktop(makeUserDirs(), business)).till;
  const openBrowser = (business: Business) => openBrowserTill(served, business);
  it.each(REPLICATION_RUNS)("%s", (_, run) => runReplication(cloud, [openBrowser, openDesktop], run));

  it.each([
    ["while the stand-in holds the push", "hold"],
    ["after the stand-in applied the push, before it answered", "delay-after"],
  ] as const)("keep every sale once when the program is killed %s", async (_, kind) => {
    const business = seedBusiness(cloud);
    const dirs = makeUserDirs();
    const liveFile = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
    const first = await startDesktop(dirs, business);
    await joinTill(first.till);
    for (const units of [1, 2]) await first.till.call("sell", PRODUCT, units);
    const { sales } = await first.till.call<TillFacts>("facts", BATCH);
    const deviceId = first.till.deviceId;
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
    await first.session.close().catch(() => undefined);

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
    expect(cloudSales(cloud, business.store.id)).toEqual(sales);
  });
});
