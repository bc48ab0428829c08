"use client";

import { useState } from "react";
import { ErrorScreenLayout } from "./error-screen-layout";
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
    <ErrorScreenLayout
      title="Something Went Wrong"
      intro="The application encountered an unexpected interface crash:"
      error={error}
    >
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
    </ErrorScreenLayout>
  );
}
