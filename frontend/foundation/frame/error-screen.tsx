"use client";

import { TriangleAlert } from "lucide-react";
import { useState } from "react";
import { errorText } from "./error-text";
import { reloadDocument } from "./navigation";
import { resetAppData } from "./reset-app-data";

interface ErrorScreenProps {
  error: unknown;
  resetArmed: boolean;
  onArmReset: (armed: boolean) => void;
}

export function ErrorScreen({ error, resetArmed, onArmReset }: ErrorScreenProps) {
  const [resetting, setResetting] = useState(false);
  return (
    <div
      role="alert"
      className="flex flex-1 items-center justify-center p-6"
      style={{ paddingTop: "calc(var(--host-inset-top, 0px) + 1.5rem)" }}
    >
      <div className="flex w-full max-w-lg flex-col items-center gap-4 text-center">
        <TriangleAlert className="size-12 text-destructive" aria-hidden />
        <h1 className="font-heading text-2xl font-bold">Something Went Wrong</h1>
        <p className="text-sm text-muted-foreground">The application encountered an unexpected interface crash:</p>
        <pre className="max-h-48 w-full overflow-auto rounded-md bg-muted p-3 text-left font-mono text-xs whitespace-pre-wrap">
          {errorText(error)}
        </pre>
        <button
          type="button"
          onClick={reloadDocument}
          className="rounded-md bg-primary px-4 py-2 text-sm font-medium text-primary-foreground hover:bg-primary/90"
        >
          Reload Application
        </button>
        {resetArmed ? (
          <div className="w-full rounded-md border border-destructive/50 p-4 text-left text-sm">
            <p>
              This <strong>deletes all data stored on this device</strong>, including any sales, stock changes and
              counts that have not yet synced to the cloud. Those are not recoverable. Try reloading first, and only
              reset if support has told you to.
            </p>
            <div className="mt-3 flex flex-wrap gap-2">
              <button
                type="button"
                disabled={resetting}
                onClick={() => {
                  setResetting(true);
                  void resetAppData();
                }}
                className="rounded-md bg-destructive px-3 py-1.5 text-sm font-medium text-destructive-foreground disabled:opacity-60"
              >
                Delete local data and reset
              </button>
              <button
                type="button"
                disabled={resetting}
                onClick={() => onArmReset(false)}
                className="rounded-md border px-3 py-1.5 text-sm font-medium"
              >
                Keep my data
              </button>
            </div>
          </div>
        ) : (
          <button type="button" onClick={() => onArmReset(true)} className="text-xs text-muted-foreground underline">
            Reset App Data
          </button>
        )}
      </div>
    </div>
  );
}
