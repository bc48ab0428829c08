"use client";

import { ArchiveRestore, CloudDownload, Store } from "lucide-react";
import Link from "next/link";
import { APP_NAME } from "@/foundation/build/constants";
import { setupStepHref, type SetupStep } from "./setup-steps";
import { StepHeading } from "./step-heading";

const CHOICES: { step: SetupStep; title: string; text: string; Icon: typeof Store }[] = [
  { step: "register", title: "Set Up New Business", text: "Create your Kelvora cloud account and store. Requires internet.", Icon: Store },
  { step: "cloud", title: "Sign In to Existing Account", text: "Already have a Kelvora account? Pull your data from the cloud.", Icon: CloudDownload },
  { step: "backup", title: "Restore from Backup", text: "Upload a .klv manual backup file to restore your database.", Icon: ArchiveRestore },
];

/** How a new device can get started. */
export function WelcomeStep() {
  return (
    <div className="flex flex-col gap-4">
      <StepHeading title={`Welcome to ${APP_NAME}`} description="How would you like to get started?" />
      {CHOICES.map(({ step, title, text, Icon }) => (
        <Link key={step} href={setupStepHref(step)} className="flex items-start gap-3 rounded-lg border p-4 text-left hover:bg-muted">
          <Icon className="mt-0.5 size-5 shrink-0 text-primary" aria-hidden="true" />
          <span className="flex flex-col">
            <span className="font-medium">{title}</span>
            <span className="text-sm text-muted-foreground">{text}</span>
          </span>
        </Link>
      ))}
    </div>
  );
}
