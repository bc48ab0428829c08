"use client";

import { Lock } from "lucide-react";
import { Progress } from "@/foundation/ui/progress";
import { StepHeading } from "./step-heading";
import type { SetupProgress } from "./use-setup-flow";

/** The setup sync's progress; this step has no way back. */
export function SyncingStep({ progress }: { progress: SetupProgress }) {
  return (
    <div className="flex flex-col gap-4">
      <StepHeading title="Synchronizing Data" description="Bringing your Kelvora cloud environment to this device" />
      <p role="status" aria-live="polite" className="flex justify-between text-sm font-medium">
        <span>{progress.text}</span>
        <span>{progress.percent}%</span>
      </p>
      <Progress value={progress.percent} label="Sync progress" />
      <p className="text-sm text-muted-foreground">
        This process ensures all your medications, staff profiles, and financial records are securely transferred. Please do not close
        the application.
      </p>
      <p className="flex items-center justify-center gap-1.5 text-xs text-muted-foreground">
        <Lock className="size-3" aria-hidden="true" />
        Secure End-to-End Encryption
      </p>
    </div>
  );
}
