// The replication runs both pairs of tills go through (two chromium profiles; the desktop program
// and a chromium profile): each sells on both tills under one of the network's or the server's
// faults, then both must hold the same sales as the stand-in, the batch at 10 less the units sold,
// empty queues and no open conflicts, and a further sync must change nothing.
import { expect } from "vitest";
import type { DevCloud } from "../../devcloud/server";
import type { TillFacts } from "./till-harness";
import { agreedFacts, BATCH, CASHIER, cloudSales, PRODUCT, seedBusiness, type Business } from "./two-tills";

export type SyncOutcomeResult = { success: boolean; pushed: number; pulled: number; error?: string };

/** One till as a test drives it: the harness's calls, in whatever window it runs. */
export interface ReplicaTill {
  deviceId: string;
  call<T>(name: "sync" | "signIn" | "sell" | "facts" | "deviceId" | "queued", ...args: unknown[]): Promise<T>;
}

interface Sold {
  numbers: string[];
  units: number;
}

export interface RunContext {
  cloud: DevCloud;
  a: ReplicaTill;
  b: ReplicaTill;
  sell(till: ReplicaTill, units: number): Promise<void>;
  sync(till: ReplicaTill): Promise<SyncOutcomeResult>;
  /** Syncs both tills until they agree and checks the end state. */
  agree(): Promise<void>;
}

export const REPLICATION_RUNS: [string, (run: RunContext) => Promise<void>][] = [
  [
    "plain: both tills sell and sync",
    async ({ a, b, sell, agree }) => {
      await sell(a, 1);
      await sell(b, 2);
      await sell(a, 1);
      await agree();
    },
  ],
  [
    "lost answers: every second push answer is dropped after the stand-in applied it",
    async ({ cloud, a, b, sell, sync, agree }) => {
      const dropped = () => cloud.test.requests({ path: "/app/sync/push" }).filter((entry) => entry.status === "dropped").length;
      const before = dropped();
      for (const [index, till] of [a, b, a, b].entries()) {
        await sell(till, 1);
        if (index % 2 === 0) cloud.test.addFault({ kind: "drop-after", method: "POST", path: "/app/sync/push", deviceId: till.deviceId, count: 1 });
        // A browser may repeat a POST whose connection was cut on its own; either way the sale lands once.
        await sync(till);
      }
      expect(dropped() - before).toBe(2);
      await agree();
    },
  ],
  [
    "duplicates: pushes applied twice and pull pages with every row twice",
    async ({ cloud, a, b, sell, agree }) => {
      const faults = [cloud.test.addFault({ kind: "apply-twice", path: "/app/sync/push" }), cloud.test.addFault({ kind: "repeat-rows", path: "/app/sync/pull" })];
      await sell(a, 2);
      await sell(b, 1);
      try {
        await agree();
      } finally {
        for (const id of faults) cloud.test.removeFault(id);
      }
    },
  ],
  [
    "reordered: A's push is held while B pushes and pulls, and pull rows come shuffled",
    async ({ cloud, a, b, sell, sync, agree }) => {
      const shuffled = cloud.test.addFault({ kind: "shuffle-rows", path: "/app/sync/pull" });
      await sell(a, 1);
      await sell(b, 3);
      const held = cloud.test.addFault({ kind: "hold", method: "POST", path: "/app/sync/push", deviceId: a.deviceId, count: 2 });
      const before = cloud.test.requests({ path: "/app/sync/push" }).length;
      const running = sync(a);
      await expect.poll(() => cloud.test.requests({ path: "/app/sync/push" }).length).toBe(before + 1);
      await expect(sync(b)).resolves.toMatchObject({ success: true });
      cloud.test.removeFault(held);
      await expect(running).resolves.toMatchObject({ success: true });
      try {
        await agree();
      } finally {
        cloud.test.removeFault(shuffled);
      }
    },
  ],
  [
    "partition: B is cut off for three runs while A sells, then heals",
    async ({ cloud, a, b, sell, sync, agree }) => {
      cloud.test.cutDevice(b.deviceId);
      for (let run = 0; run < 3; run++) {
        await sell(a, 1);
        await expect(sync(a)).resolves.toMatchObject({ success: true });
        await sell(b, 1);
        await expect(sync(b)).resolves.toMatchObject({ success: false });
      }
      cloud.test.healDevice(b.deviceId);
      await agree();
    },
  ],
];

/** A till's first sync and the cashier's PIN sign-in; its device id exists from its first call to the cloud. */
export async function joinTill(till: ReplicaTill): Promise<void> {
  await expect(till.call<SyncOutcomeResult>("sync")).resolves.toMatchObject({ success: true });
  await expect(till.call("signIn", CASHIER.username, CASHIER.pin)).resolves.toBe(true);
  till.deviceId = await till.call<string>("deviceId");
}

/** Seeds a business, opens and joins both tills, and goes through the run. */
export async function runReplication(cloud: DevCloud, open: [(business: Business) => Promise<ReplicaTill>, (business: Business) => Promise<ReplicaTill>], run: (context: RunContext) => Promise<void>) {
  const business = seedBusiness(cloud);
  const a = await open[0](business);
  await joinTill(a);
  const b = await open[1](business);
  await joinTill(b);
  const sold: Sold = { numbers: [], units: 0 };
  const sync = (till: ReplicaTill) => till.call<SyncOutcomeResult>("sync");
  const facts = (till: ReplicaTill) => till.call<TillFacts>("facts", BATCH);
  const sell = async (till: ReplicaTill, units: number) => {
    await till.call("sell", PRODUCT, units);
    for (const number of (await facts(till)).sales) if (!sold.numbers.includes(number)) sold.numbers.push(number);
    sold.units += units;
  };
  const agree = async () => {
    for (const till of [a, b, a]) await expect(sync(till)).resolves.toMatchObject({ success: true });
    const expected = agreedFacts(sold);
    expect([await facts(a), await facts(b)]).toEqual([expected, expected]);
    expect(cloudSales(cloud, business.store.id)).toEqual(expected.sales);
    for (const till of [a, b]) await expect(sync(till)).resolves.toMatchObject({ success: true, pushed: 0 });
    expect([await facts(a), await facts(b)]).toEqual([expected, expected]);
  };
  await run({ cloud, a, b, sell, sync, agree });
}
