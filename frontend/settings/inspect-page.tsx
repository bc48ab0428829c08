"use client";

/** Where an administrator inspecting this till from the cloud lands: the bar and the device's own account of its sync. */
import { useRouter } from "next/navigation";
import { useEffect, useState } from "react";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { isTillInspectionSession } from "@/identity";
import { TillInspectionBanner } from "@/identity/inspection/till-inspection-banner";
import { DeviceDiagnosticsPanel } from "./diagnostics/device-diagnostics-panel";

export function InspectPage() {
  const hydrated = useHydrated();
  const router = useRouter();
  const [inspecting, setInspecting] = useState(false);

  useEffect(() => {
    if (!hydrated) return;
    if (isTillInspectionSession()) setInspecting(true);
    else router.replace("/login");
  }, [hydrated, router]);

  if (!inspecting) return null;
  return (
    <div className="flex min-h-dvh flex-col">
      <TillInspectionBanner />
      <main id="main-content" className="mx-auto flex w-full max-w-5xl flex-col gap-4 p-6">
        <h1 className="font-heading text-2xl font-semibold">Device diagnostics</h1>
        <p className="text-muted-foreground">
          What this till believes about its own sync. Read from its local database; nothing is changed by opening this page.
        </p>
        <DeviceDiagnosticsPanel />
      </main>
    </div>
  );
}
