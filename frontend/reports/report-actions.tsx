"use client";

/** The export menu ("Download PDF", "Download CSV") and "Print" of one report. */
import { DownloadIcon, Loader2Icon, PrinterIcon } from "lucide-react";
import { Button, DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/foundation/ui";

export type ReportAction = "pdf" | "csv" | "print";

export function ReportActions({ busy, onAction }: { busy: boolean; onAction: (action: ReportAction) => void }) {
  const Icon = busy ? Loader2Icon : DownloadIcon;
  return (
    <div className="flex gap-2" data-slot="report-actions">
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button type="button" variant="outline" size="sm" disabled={busy} aria-busy={busy}>
            <Icon className={busy ? "animate-spin" : undefined} aria-hidden />
            Export
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuItem onSelect={() => onAction("pdf")}>Download PDF</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => onAction("csv")}>Download CSV</DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <Button type="button" variant="outline" size="sm" disabled={busy} aria-busy={busy} onClick={() => onAction("print")}>
        <PrinterIcon aria-hidden />
        Print
      </Button>
    </div>
  );
}
