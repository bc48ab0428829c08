/**
 * What the sync subsystem installs once per page: the push's runner of operator commands and the
 * support console's functions on the window object.
 */
import { reconcileStockQuantities } from "./health-check";
import { installOperatorCommandRunner } from "./operator-commands";
import { forceFullResync } from "./sync-run";

declare global {
  interface Window {
    __forceFullResync?: typeof forceFullResync;
    __reconcileStockQuantities?: typeof reconcileStockQuantities;
  }
}

export function installSyncServices(): void {
  installOperatorCommandRunner();
  if (typeof window === "undefined") return;
  window.__forceFullResync = forceFullResync;
  // No session check of its own: its first step is a sync, which refuses inside a support session.
  window.__reconcileStockQuantities = reconcileStockQuantities;
}
