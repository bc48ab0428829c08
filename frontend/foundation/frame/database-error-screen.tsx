"use client";

import { useState } from "react";
import { NOTICES, showError } from "@/data/provider/notices";
import { Button, ConfirmDialog } from "@/foundation/ui";
import { ErrorScreenLayout } from "./error-screen-layout";
import { reloadDocument } from "./navigation";

const RESET_DESCRIPTION =
  "This deletes this device's local database and signs you out. A copy of the unreadable database is kept on this device so support can recover it, and anything already synced will come back from the cloud after you sign in again. Anything that never synced will be lost.";

/** Clears the image (keeping a copy) and then everything in local storage; nothing at all when the image stays. */
async function resetLocalData(): Promise<void> {
  try {
    const { discardLocalDatabaseBlob } = await import("@/data/backup");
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
    <ErrorScreenLayout
      title="Database Error"
      intro="Kelvora encountered a critical error while setting up your local database:"
      error={error}
      aside={
        <ConfirmDialog
          open={confirming}
          onOpenChange={setConfirming}
          title="Reset all local data?"
          description={RESET_DESCRIPTION}
          confirmLabel="Reset App Data"
          cancelLabel="Cancel"
          onConfirm={resetLocalData}
        />
      }
    >
      <div className="flex flex-wrap justify-center gap-2">
        <Button onClick={reloadDocument}>Retry Connection</Button>
        <Button variant="outline" onClick={() => setConfirming(true)}>
          Reset App Data
        </Button>
      </div>
    </ErrorScreenLayout>
  );
}
