"use client";

/** The whole of one bell entry: its icon by type, title, time and description; a link that may not be followed is shown as text. */
import { AlertTriangleIcon, CheckCircle2Icon, InfoIcon, OctagonAlertIcon } from "lucide-react";
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import type { BellEntry } from "./broadcasts";

function TypeIcon({ type }: { type: string }) {
  const className = "size-5 shrink-0";
  if (type === "danger") return <OctagonAlertIcon aria-hidden="true" className={`${className} text-red-700 dark:text-red-300`} />;
  if (type === "warning") return <AlertTriangleIcon aria-hidden="true" className={`${className} text-amber-700 dark:text-amber-300`} />;
  if (type === "success") return <CheckCircle2Icon aria-hidden="true" className={`${className} text-emerald-700 dark:text-emerald-300`} />;
  return <InfoIcon aria-hidden="true" className={`${className} text-blue-700 dark:text-blue-300`} />;
}

export function EntryDetailDialog({ entry, onClose }: { entry: BellEntry | null; onClose(): void }) {
  return (
    <Dialog open={entry !== null} onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        {entry && (
          <>
            <DialogHeader>
              <DialogTitle className="flex items-center gap-2">
                <TypeIcon type={entry.type} />
                {entry.title}
              </DialogTitle>
              <DialogDescription>{entry.time}</DialogDescription>
            </DialogHeader>
            <p className="text-sm whitespace-pre-wrap">{entry.description}</p>
            {entry.link && <p className="text-sm break-all text-muted-foreground">{entry.link}</p>}
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
