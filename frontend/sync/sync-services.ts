/**
 * What the sync subsystem installs once per page: the push's runner of operator commands with its
 * device report sender, and the support console's functions on the window object.
 */
import { isImpersonatedSession } from "../identity/session-storage";
import { foldStockQuantities, verifyStockIntegrity } from "../stock";
import { getDeviceLabel } from "./device-identity";
import { buildReport, collectDeviceDiagnostics, sendDiagnosticsReport } from "./diagnostics";
import { reconcileStockQuantities } from "./health-check";
import { installOperatorCommandRunner, registerDeviceReportSender, type SentDeviceReport } from "./operator-commands";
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

/** The device report an operator asked for: built with the command's header lines and sent to support. */
async function sendRequestedDeviceReport(headerLines: string[]): Promise<SentDeviceReport> {
  const header = Object.fromEntries(
    headerLines.map((line) => {
      const colon = line.indexOf(": ");
      return colon < 0 ? [line, ""] : [line.slice(0, colon), line.slice(colon + 2)];
    }),
  );
  const diagnostics = await collectDeviceDiagnostics();
  const label = getDeviceLabel();
  await sendDiagnosticsReport({ report: buildReport(diagnostics, header), storeName: null, deviceLabel: label });
  return {
    label,
    figures: {
      queueTotal: diagnostics.queueTotal,
      conflicts: diagnostics.conflicts,
      stuckRows: diagnostics.stuckRows.length,
      diverged: diagnostics.integrity.diverged,
      crashes: diagnostics.crashes.length,
    },
  };
}

export function installSyncServices(): void {
  installOperatorCommandRunner();
  registerDeviceReportSender(sendRequestedDeviceReport);
  if (typeof window === "undefined") return;
  window.__forceFullResync = forceFullResync;
  // No session check of its own: its first step is a sync, which refuses inside a support session.
  window.__reconcileStockQuantities = reconcileStockQuantities;
  window.__verifyStockIntegrity = verifyStockIntegrity;
  window.__foldStockQuantities = foldFromConsole;
}
