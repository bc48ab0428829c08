// Pages that report to the cloud (error telemetry, sync) are pointed at an address on loopback
// through the stored API override, set before any script of the page runs.
import type { BrowserContext, Page } from "playwright-core";
import { STORAGE_KEYS } from "../../frontend/foundation/storage/keys";

/** Points the cloud of every document `target` loads at `base` (a loopback server of the test). */
export function useLoopbackCloud(target: BrowserContext | Page, base: string): Promise<void> {
  return target.addInitScript(
    ([key, url]) => window.localStorage.setItem(key, url),
    [STORAGE_KEYS.apiUrl, `${base}/api/v1`] as const,
  );
}
