"use client";

import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "@/foundation/ui/alert-dialog";
import { Button } from "@/foundation/ui/button";
import { UNFINISHED_COUNT_WIPE_NOTE, useUnfinishedStockCountOnDevice } from "@/stock/local-drafts";
import type { WipeConfirmation } from "./use-setup-flow";

interface WipeConfirmationDialogProps {
  wipe: WipeConfirmation | null;
  busy: boolean;
  onConfirm(): Promise<void>;
  onKeep(): Promise<void>;
}

/** Asked before this device's data for one store is deleted to make room for another account or store. */
export function WipeConfirmationDialog({ wipe, busy, onConfirm, onKeep }: WipeConfirmationDialogProps) {
  const countOnDevice = useUnfinishedStockCountOnDevice(true);
  const newAccount = wipe?.newAccount ?? false;
  return (
    <AlertDialog open={wipe !== null}>
      <AlertDialogContent>
        <AlertDialogHeader>
          <AlertDialogTitle>{newAccount ? "Confirm New Account Setup" : "Confirm Store Switch"}</AlertDialogTitle>
          <AlertDialogDescription asChild>
            <div className="flex flex-col gap-2">
              <p>This device is already configured with local data for “{wipe?.localStoreName}”.</p>
              <p>
                {newAccount ? "Linking this device to the new account you just created will" : "Syncing a different store will"}{" "}
                <strong className="text-destructive">permanently DELETE</strong> all current local data (products, batches, sales, and accounts)
                {newAccount ? " to make room for the new, empty store." : " and replace it with the new store's data."}
              </p>
              {countOnDevice && <p className="font-medium">{UNFINISHED_COUNT_WIPE_NOTE}</p>}
              <p>Do you want to proceed?</p>
            </div>
          </AlertDialogDescription>
        </AlertDialogHeader>
        <AlertDialogFooter>
          <AlertDialogCancel disabled={busy} onClick={() => void onKeep()}>
            Keep Current Store
          </AlertDialogCancel>
          <Button variant="destructive" disabled={busy} onClick={() => void onConfirm()}>
            {newAccount ? "Wipe & Link New Account" : "Wipe & Sync New Store"}
          </Button>
        </AlertDialogFooter>
      </AlertDialogContent>
    </AlertDialog>
  );
}
