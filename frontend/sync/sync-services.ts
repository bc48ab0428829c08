/**
 * What the sync subsystem installs once per page: the push's runner of operator commands and the
 * support console's functions on the window object.
 */
import { isImpersonatedSession } from "../identity/session-storage";
import { foldStockQuantities, verifyStockIntegrity } from "../stock";
import { reconcileStockQuantities } from "./health-check";
import { installOperatorCommandRunner } from "./operator-commands";
import { forceFullResync } from "./sync-run";

declare global {
  interface Window {
    __forceFullResync?: typeof forceFullResync;
    __reconcileStockQuantities?: typeof reconcileStockQuantities;
    __verifyStockIntegrity?: typeof verifyStockIntegrity;
    __foldStockQuantities?: typeof foldStockQuantities;
  }
}

export const SUPPORT_ONLY_REBUILD_MESSAGE = "Stock rebuild is only available in a support session.";

/** The console's rebuild: only inside a support session. */
export async function foldFromConsole(trigger?: string) {
  if (!isImpersonatedSession()) throw new Error(SUPPORT_ONLY_REBUILD_MESSAGE);
  return foldStockQuantities(trigger);
}

export function installSyncServices(): void {
  installOperatorCommandRunner();
  if (typeof window === "undefined") return;
  window.__forceFullResync = forceFullResync;
  // No session check of its own: its first step is a sync, which refuses inside a support session.
  window.__reconcileStockQuantities = reconcileStockQuantities;
  window.__verifyStockIntegrity = verifyStockIntegrity;
  window.__foldStockQuantities = foldFromConsole;
}
