"use client";

/** The bar of a support session started from the web application's admin side. */
import { useEffect, useState } from "react";
import { WEB_APP_URL } from "@/foundation/build/constants";
import { navigateWithFullReload } from "@/foundation/frame/navigation";
import { invokeHost, isDesktopHost } from "@/foundation/host/bridge";
import { readRaw } from "@/foundation/storage/browser-storage";
import { Button } from "@/foundation/ui/button";
import { clearImpersonatedSession, IMPERSONATOR_RETURN_CODE_KEY } from "@/identity";
import { clearToken } from "@/sync/token-store";

async function endSupportSession(): Promise<void> {
  clearImpersonatedSession();
  clearToken();
  const adminPage = `${WEB_APP_URL}/admin`;
  // The desktop host keeps its main view on the application, so the admin page opens outside it.
  if (isDesktopHost()) {
    try {
      await invokeHost("plugin:shell|open", { path: adminPage });
    } catch (error) {
      console.error("Failed to open the admin page", error);
    }
    navigateWithFullReload("/login");
    return;
  }
  navigateWithFullReload(adminPage);
}

export function ImpersonationBanner() {
  const [active, setActive] = useState(false);
  useEffect(() => setActive(readRaw(IMPERSONATOR_RETURN_CODE_KEY) !== null), []);
  if (!active) return null;
  return (
    <div role="status" className="flex items-center justify-center gap-3 bg-amber-300 px-4 py-1.5 text-sm font-semibold text-amber-950">
      <span>Impersonation Mode</span>
      <Button size="sm" variant="outline" className="h-7 border-amber-900 bg-transparent text-amber-950" onClick={() => void endSupportSession()}>
        End Session
      </Button>
    </div>
  );
}
