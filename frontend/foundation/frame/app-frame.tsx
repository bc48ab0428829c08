"use client";

// The frame every page renders in. It is mounted once per document; the client-side router only
// swaps the page inside it. The title bar, the error boundary and the global error listener sit
// outside every service so that they keep working when a service fails.
import { Tooltip } from "radix-ui";
import type { ReactNode } from "react";
import { DatabaseProvider, type BackgroundStep } from "@/data/provider";
import { AuthProvider, CloudAccountProvider, StoreProvider } from "@/identity";
import { QuickSetupWizard } from "@/identity/setup/quick-setup-wizard";
import { WidgetDeepLinks } from "@/identity/store/widget-deep-links";
import { StoreTillSettingsProvider } from "@/pos/till-settings";
import { ThemeProvider } from "@/shell/theme-mode";
import { connectStockLedger } from "@/stock";
import { installSyncServices } from "@/sync/sync-services";
import { PwaRegistrar } from "../pwa";
import { QueryProvider } from "../query/query-provider";
import { AutoUpdater } from "../updater/auto-updater";
import { DesktopTitleBar } from "./desktop-title-bar";
import { ErrorBoundary } from "./error-boundary";
import { GlobalErrorListener } from "./global-error-listener";
import { Toaster } from "./toaster";

// Service order, outermost first. Each provider takes its place here as it is built:
//   ThemeProvider (default "light", storage key "kelvora-ui-theme")
//   > TooltipProvider (open delay 1000 ms) > QueryProvider > DatabaseProvider > AuthProvider
//   > StoreProvider, whose children are QuickSetupWizard, the page, Toaster, AutoUpdater.
/** Before the first write: movements keep their batches current, and sync's runner and console hooks are in place. */
function beforeDatabaseOpens(): void {
  connectStockLedger();
  installSyncServices();
}

// The subsystems' steps after the database opens, each loaded when it runs.
const DATABASE_STEPS: readonly BackgroundStep[] = [
  [
    "promoteDraftPurchaseOrdersToPending",
    async () => (await import("@/procurement/purchase-order-states")).promoteDraftPurchaseOrdersToPending(),
  ],
];

export function AppFrame({ children }: { children: ReactNode }) {
  return (
    <>
      <DesktopTitleBar />
      <div className="flex flex-1 flex-col">
        <ErrorBoundary>
          <GlobalErrorListener>
            <ThemeProvider defaultTheme="light" storageKey="kelvora-ui-theme">
              <Tooltip.Provider delayDuration={1000}>
                <QueryProvider>
                  {/* Every movement written brings its batch up to date in the same transaction. */}
                  <DatabaseProvider beforeOpen={beforeDatabaseOpens} steps={DATABASE_STEPS}>
                    <AuthProvider>
                      <StoreProvider>
                        <WidgetDeepLinks />
                        <QuickSetupWizard />
                        <CloudAccountProvider>
                          <StoreTillSettingsProvider>{children}</StoreTillSettingsProvider>
                        </CloudAccountProvider>
                        <AutoUpdater />
                      </StoreProvider>
                    </AuthProvider>
                  </DatabaseProvider>
                  <Toaster />
                </QueryProvider>
              </Tooltip.Provider>
            </ThemeProvider>
          </GlobalErrorListener>
        </ErrorBoundary>
      </div>
      <PwaRegistrar />
    </>
  );
}
