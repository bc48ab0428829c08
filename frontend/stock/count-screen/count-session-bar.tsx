"use client";

/** Where the count is kept (this device, or the store's cloud session) and who may edit it. */
import { format } from "date-fns";
import { CloudIcon, EyeIcon, HardDriveIcon } from "lucide-react";
import { Badge } from "@/foundation/ui/badge";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import type { AuditSession } from "../audit-session-api";

const tillName = (session: AuditSession | null) => session?.active_till_name || null;

export function SessionChip({ session, watching, lastSyncedAt }: { session: AuditSession | null; watching: boolean; lastSyncedAt: string | null }) {
  if (!session) {
    return (
      <Badge variant="outline" data-slot="count-session-chip">
        <HardDriveIcon aria-hidden /> Saved locally · syncs when online
      </Badge>
    );
  }
  if (watching) {
    return (
      <Badge variant="outline" data-slot="count-session-chip">
        <EyeIcon aria-hidden /> Inspection Mode · {tillName(session) ?? "Another Till"}
      </Badge>
    );
  }
  const synced = lastSyncedAt && !Number.isNaN(new Date(lastSyncedAt).getTime()) ? format(new Date(lastSyncedAt), "dd/MM/yyyy HH:mm") : "Just now";
  return (
    <Badge variant="outline" data-slot="count-session-chip">
      <CloudIcon aria-hidden /> Cloud-backed · Synced {synced}
    </Badge>
  );
}

export function InspectionBanner({
  session,
  counted,
  total,
  dialogOpen,
  takingOver,
  onDialogOpen,
  onTakeover,
}: {
  session: AuditSession;
  counted: number;
  total: number;
  dialogOpen: boolean;
  takingOver: boolean;
  onDialogOpen: (open: boolean) => void;
  onTakeover: () => Promise<void>;
}) {
  const name = tillName(session);
  return (
    <div role="status" data-slot="count-inspection" className="flex flex-wrap items-center justify-between gap-3 rounded-md border border-sky-500/50 bg-sky-50 p-3 text-sm text-sky-950 dark:bg-sky-950/40 dark:text-sky-50">
      <p>
        <span className="font-semibold">Inspection Mode:</span> Editing is currently held by <span className="font-semibold">{name ?? "Another Till"}</span> ({counted} of {total}{" "}
        items counted). Counts on this screen are view-only.
      </p>
      <Button size="sm" onClick={() => onDialogOpen(true)}>
        Take Over Session
      </Button>
      <ConfirmDialog
        open={dialogOpen}
        onOpenChange={onDialogOpen}
        title="Take over cycle count session?"
        description={`Active counting is currently assigned to ${name ?? "another device"}. Taking over will grant editing rights to this till and invalidate editing on the previous device.`}
        confirmLabel={takingOver ? "Taking over..." : "Take Over"}
        cancelLabel="Stay in inspection mode"
        variant="default"
        onConfirm={onTakeover}
      />
    </div>
  );
}
