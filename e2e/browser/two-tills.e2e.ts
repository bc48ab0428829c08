// Two tills of one store, each a separate chromium profile on the browser engine, selling from
// one batch and syncing through the cloud stand-in in this process, under the network's and the
// server's faults (e2e/lib/replication-runs.ts).
import { afterAll, beforeAll, describe, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { bundleTillPage, openBrowserTill } from "../lib/browser-till";
import { REPLICATION_RUNS, runReplication } from "../lib/replication-runs";
import { useServedBrowser } from "../lib/served-browser";
import type { Business } from "../lib/two-tills";

describe("two tills of one store", () => {
  const served = useServedBrowser(bundleTillPage);
  let cloud: DevCloud;
  beforeAll(async () => {
    cloud = await startDevCloud();
  });
  afterAll(async () => {
    await cloud?.close();
  });

  const open = (business: Business) => openBrowserTill(served, business);
  it.each(REPLICATION_RUNS)("%s", (_, run) => runReplication(cloud, [open, open], run));
});
