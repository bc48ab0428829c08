"use client";

import { Loader2, Upload } from "lucide-react";
import Link from "next/link";
import { useRef, type KeyboardEvent } from "react";
import { Button } from "@/foundation/ui/button";
import { setupStepHref } from "./setup-steps";
import { StepHeading } from "./step-heading";

interface BackupStepProps {
  busy: boolean;
  /** The desktop host picks the file in its own dialog. */
  hostRestore: boolean;
  onFile(file: File): Promise<void>;
  onHostRestore(): Promise<void>;
}

/** "Local Backup": a .klv file becomes this device's database. */
export function BackupStep({ busy, hostRestore, onFile, onHostRestore }: BackupStepProps) {
  const chooser = useRef<HTMLInputElement>(null);
  const open = () => {
    if (busy) return;
    if (hostRestore) void onHostRestore();
    else chooser.current?.click();
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    open();
  };

  return (
    <div className="flex flex-col gap-4">
      <StepHeading title="Local Backup" description="Restore from a previous backup file" />
      {busy ? (
        <div role="status" className="flex flex-col items-center gap-2 rounded-lg border border-dashed p-8 text-center">
          <Loader2 className="size-8 animate-spin text-primary" aria-hidden="true" />
          <p className="font-medium">Restoring database...</p>
          <p className="text-sm text-muted-foreground">Please do not close the app</p>
        </div>
      ) : (
        <div
          role="button"
          tabIndex={0}
          onClick={open}
          onKeyDown={onKey}
          className="flex cursor-pointer flex-col items-center gap-2 rounded-lg border border-dashed p-8 text-center hover:bg-muted focus-visible:outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
        >
          <Upload className="size-8 text-muted-foreground" aria-hidden="true" />
          <span className="font-medium">Click to select backup file</span>
          <span className="text-sm text-muted-foreground">.klv backup files supported</span>
        </div>
      )}
      <input
        ref={chooser}
        type="file"
        accept=".klv"
        className="hidden"
        aria-label="Backup file"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) void onFile(file);
        }}
      />
      <Button asChild variant="outline" disabled={busy}>
        <Link href={setupStepHref("welcome")}>Cancel</Link>
      </Button>
      <p className="text-center text-sm text-muted-foreground">
        Don&apos;t have a local backup?{" "}
        <Link href={setupStepHref("cloud")} className="font-medium text-foreground underline underline-offset-4">
          Restore from Cloud
        </Link>
      </p>
    </div>
  );
}
