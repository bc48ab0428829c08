"use client";

/** "Connection Expired": the cloud session timed out; re-linking goes to the Data settings. */
import { useRouter } from "next/navigation";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { useSyncStatusStore } from "./sync-status-store";

export function ConnectionExpiredDialog() {
  const router = useRouter();
  const open = useSyncStatusStore((state) => state.expiredOpen);
  const setOpen = useSyncStatusStore((state) => state.setExpiredOpen);
  return (
    <Dialog open={open} onOpenChange={setOpen}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>Connection Expired</DialogTitle>
          <DialogDescription>
            Your cloud session has timed out. Synchronization is <strong>paused</strong> until you re-link.
          </DialogDescription>
        </DialogHeader>
        <p className="text-sm text-muted-foreground">
          For your security, cloud sessions expire periodically. Relinking restores your automatic backups and cross-device sync.
        </p>
        <DialogFooter>
          <Button variant="outline" onClick={() => setOpen(false)}>
            Dismiss for now
          </Button>
          <Button
            onClick={() => {
              setOpen(false);
              router.push("/settings/data");
            }}
          >
            Re-link Cloud Account
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
