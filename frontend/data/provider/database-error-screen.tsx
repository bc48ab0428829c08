"use client";

import { TriangleAlert } from "lucide-react";
import { useState } from "react";
import { errorText } from "@/foundation/frame/error-text";
import { reloadDocument } from "@/foundation/frame/navigation";
import { Button, ConfirmDialog } from "@/foundation/ui";
import { NOTICES, showError } from "./notices";

const RESET_DESCRIPTION =
  "This deletes this device's local database and signs you out. A copy of the unreadable database is kept on this device so support can recover it, and anything already synced will come back from the cloud after you sign in again. Anything that never synced will be lost.";

/** Clears the image (keeping a copy) and then everything in local storage; nothing at all when the image stays. */
async function resetLocalData(): Promise<void> {
  try {
    const { discardLocalDatabaseBlob } = await import("../backup");
    await discardLocalDatabaseBlob();
  } catch (error) {
    console.error("[DB] Failed to discard the local database", error);
    showError(NOTICES.resetFailed);
    return;
  }
  try {
    window.localStorage.clear();
  } catch (error) {
    console.error("[DB] Failed to clear local storage", error);
  }
  reloadDocument();
}

/** Shown in place of every page when the database cannot be opened. */
export function DatabaseErrorScreen({ error }: { error: unknown }) {
  const [confirming, setConfirming] = useState(false);
  return (
    <div
      role="alert"
      className="flex flex-1 items-center justify-center p-6"
      style={{ paddingTop: "calc(var(--host-inset-top, 0px) + 1.5rem)" }}
    >
      <div className="flex w-full max-w-lg flex-col items-center gap-4 text-center">
        <TriangleAlert className="size-12 text-destructive" aria-hidden />
        <h1 className="font-heading text-2xl font-bold">Database Error</h1>
        <p className="text-sm text-muted-foreground">
          Kelvora encountered a critical error while setting up your local database:
        </p>
        <pre className="max-h-48 w-full overflow-auto rounded-md border bg-muted p-3 text-left font-mono text-xs whitespace-pre-wrap">
          {errorText(error)}
        </pre>
        <div className="flex flex-wrap justify-center gap-2">
          <Button onClick={reloadDocument}>Retry Connection</Button>
          <Button variant="outline" onClick={() => setConfirming(true)}>
            Reset App Data
          </Button>
        </div>
      </div>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title="Reset all local data?"
        description={RESET_DESCRIPTION}
        confirmLabel="Reset App Data"
        cancelLabel="Cancel"
        onConfirm={resetLocalData}
      />
    </div>
  );
}
