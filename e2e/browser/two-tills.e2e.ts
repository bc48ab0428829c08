// Two tills of one store, each a separate chromium profile on the browser engine, selling from
// one batch and syncing through the cloud stand-in in this process, under the network's and the
// server's faults. Every run ends with the same sales on both tills and the stand-in, the batch
// at 10 less the units sold on both, empty queues, no open conflicts, and a further sync that
// changes nothing.
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { useServedBrowser } from "../lib/served-browser";
import { bundleTestPage } from "../lib/test-page";
import type { TillFacts } from "../lib/till-harness";
import { agreedFacts, BATCH, CASHIER, cloudSales, PRODUCT, seedBusiness, type Business } from "../lib/two-tills";

const bundleTillPage = () =>
  bundleTestPage({
    name: "two-tills",
    entry: path.join(import.meta.dirname, "two-tills-page/two-tills-page.tsx"),
    styles: path.join(import.meta.dirname, "sync-push-page/sync-push-page.css"),
    withSqlEngine: true,
  });

interface Till {
  page: Page;
  deviceId: string;
}

type Result = { success: boolean; pushed: number; pulled: number; error?: string };

describe("two tills of one store", () => {
  const served = useServedBrowser(bundleTillPage);
  let cloud: DevCloud;
  beforeAll(async () => {
    cloud = await startDevCloud();
  });
  afterAll(async () => {
    await cloud?.close();
  });

  /** A till's first load: only the token, the address and the store are stored; then its first sync and the PIN sign-in. */
  async function openTill(business: Business): Promise<Till> {
    const page = await (await served.browser.newContext({ timezoneId: "Africa/Lagos" })).newPage();
    const errors: string[] = [];
    page.on("pageerror", (error) => errors.push(error.message));
    await page.addInitScript(
      (entries) => {
        if (sessionStorage.getItem("seeded")) return;
        sessionStorage.setItem("seeded", "1");
        for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
      },
      business.storage,
    );
    await page.goto(`${served.url}/`);
    await expect(page.evaluate(() => window.till.ready)).resolves.toBe("open");
    await expect(syncOf({ page, deviceId: "" })).resolves.toMatchObject({ success: true });
    await expect(page.evaluate((cashier) => window.till.signIn(...cashier), [CASHIER.username, CASHIER.pin] as [string, string])).resolves.toBe(true);
    expect(errors).toEqual([]);
    return { page, deviceId: (await page.evaluate(() => window.till.deviceId()))! };
  }

  const syncOf = (till: Till): Promise<Result> => till.page.evaluate(() => window.till.sync());
  const sell = (till: Till, units: number): Promise<string> => till.page.evaluate(([product, n]) => window.till.sell(product, n), [PRODUCT, units] as const);
  const factsOf = (till: Till): Promise<TillFacts> => till.page.evaluate((batch) => window.till.facts(batch), BATCH);

  /** Syncs both tills until each has the other's sales; answers the facts of both. */
  async function converge(a: Till, b: Till): Promise<[TillFacts, TillFacts]> {
    for (const till of [a, b, a]) await expect(syncOf(till)).resolves.toMatchObject({ success: true });
    return [await factsOf(a), await factsOf(b)];
  }

  async function expectAgreement(storeId: string, a: Till, b: Till, sold: { numbers: string[]; units: number }) {
    const [factsA, factsB] = await converge(a, b);
    const expected = agreedFacts(sold);
    expect(factsA).toEqual(expected);
    expect(factsB).toEqual(expected);
    expect(cloudSales(cloud, storeId)).toEqual(expected.sales);
    // A further sync sends nothing and changes nothing.
    for (const till of [a, b]) await expect(syncOf(till)).resolves.toMatchObject({ success: true, pushed: 0 });
    expect([await factsOf(a), await factsOf(b)]).toEqual([expected, expected]);
  }

  /** A sale of `units` on the till, added to what both tills sold. */
  async function sellOn(till: Till, units: number, sold: { numbers: string[]; units: number }) {
    await sell(till, units);
    const { sales } = await factsOf(till);
    for (const number of sales) if (!sold.numbers.includes(number)) sold.numbers.push(number);
    sold.units += units;
  }

  it("plain: both tills sell and sync", async () => {
    const business = seedBusiness(cloud);
    const [a, b] = [await openTill(business), await openTill(business)];
    const sold = { numbers: [] as string[], units: 0 };
    await sellOn(a, 1, sold);
    await sellOn(b, 2, sold);
    await sellOn(a, 1, sold);
    await expectAgreement(business.store.id, a, b, sold);
  });

  it("lost answers: every second push answer is dropped after the stand-in applied it", async () => {
    const business = seedBusiness(cloud);
    const [a, b] = [await openTill(business), await openTill(business)];
    const sold = { numbers: [] as string[], units: 0 };
    for (const [index, till] of [a, b, a, b].entries()) {
      await sellOn(till, 1, sold);
      const dropped = index % 2 === 0;
      if (dropped) cloud.test.addFault({ kind: "drop-after", method: "POST", path: "/app/sync/push", deviceId: till.deviceId, count: 1 });
      // The browser may repeat a POST whose connection was cut on its own; either way the sale lands once.
      await syncOf(till);
    }
    expect(cloud.test.requests({ path: "/app/sync/push" }).filter((entry) => entry.status === "dropped")).toHaveLength(2);
    await expectAgreement(business.store.id, a, b, sold);
  });

  it("duplicates: pushes applied twice and pull pages with every row twice", async () => {
    const business = seedBusiness(cloud);
    const [a, b] = [await openTill(business), await openTill(business)];
    const sold = { numbers: [] as string[], units: 0 };
    const faults = [
      cloud.test.addFault({ kind: "apply-twice", path: "/app/sync/push" }),
      cloud.test.addFault({ kind: "repeat-rows", path: "/app/sync/pull" }),
    ];
    await sellOn(a, 2, sold);
    await sellOn(b, 1, sold);
    try {
      await expectAgreement(business.store.id, a, b, sold);
    } finally {
      for (const id of faults) cloud.test.removeFault(id);
    }
  });

  it("reordered: A's push is held while B pushes and pulls, and pull rows come shuffled", async () => {
    const business = seedBusiness(cloud);
    const [a, b] = [await openTill(business), await openTill(business)];
    const sold = { numbers: [] as string[], units: 0 };
    const shuffled = cloud.test.addFault({ kind: "shuffle-rows", path: "/app/sync/pull" });
    await sellOn(a, 1, sold);
    await sellOn(b, 3, sold);
    const held = cloud.test.addFault({ kind: "hold", method: "POST", path: "/app/sync/push", deviceId: a.deviceId, count: 2 });
    const before = cloud.test.requests({ path: "/app/sync/push" }).length;
    const running = syncOf(a);
    await expect.poll(() => cloud.test.requests({ path: "/app/sync/push" }).length).toBe(before + 1);
    await expect(syncOf(b)).resolves.toMatchObject({ success: true });
    cloud.test.removeFault(held);
    await expect(running).resolves.toMatchObject({ success: true });
    try {
      await expectAgreement(business.store.id, a, b, sold);
    } finally {
      cloud.test.removeFault(shuffled);
    }
  });

  it("partition: B is cut off for three runs while A sells, then heals", async () => {
    const business = seedBusiness(cloud);
    const [a, b] = [await openTill(business), await openTill(business)];
    const sold = { numbers: [] as string[], units: 0 };
    cloud.test.cutDevice(b.deviceId);
    for (let run = 0; run < 3; run++) {
      await sellOn(a, 1, sold);
      await expect(syncOf(a)).resolves.toMatchObject({ success: true });
      await sellOn(b, 1, sold);
      await expect(syncOf(b)).resolves.toMatchObject({ success: false });
    }
    cloud.test.healDevice(b.deviceId);
    await expectAgreement(business.store.id, a, b, sold);
  });
});
