"use client";

import { DownloadIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { pluralize } from "@/foundation/format/helpers";
import { Button, DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuTrigger, LoadingOverlay } from "@/foundation/ui";
import { useStore } from "@/identity";
import { generateReportPdfBlob } from "@/reports/pdf";
import { buildExportFilename } from "@/sync/diagnostics";
import { downloadBlob } from "../downloads";
import { ExportColumnsDialog } from "./export-columns-dialog";
import { buildExportBlob, buildExportRows, getProductExportRows, type ExportColumnKey } from "./export-products";

type ExportFormat = "csv" | "xlsx" | "pdf";
const OVERLAY_CLOSE_DELAY_MS = 400;

const nextPaint = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
const productsWord = (count: number, filtered: boolean) => `${count} ${filtered ? "filtered " : ""}${pluralize(count, "product")}`;

export interface CatalogExportMenuProps {
  /** The listed products when a search or filter narrows the catalog; the whole catalog otherwise. */
  filteredIds: readonly string[] | null;
}

/** Exports the catalog (or the listed products) as CSV, XLSX or PDF with the columns chosen. */
export function CatalogExportMenu({ filteredIds }: CatalogExportMenuProps) {
  const { storeProfile } = useStore();
  const [format, setFormat] = useState<ExportFormat | null>(null);
  const [overlay, setOverlay] = useState<{ message: string; progress: number } | null>(null);
  const filtered = filteredIds !== null;

  const step = async (message: string, progress: number) => {
    setOverlay({ message, progress });
    await nextPaint();
  };

  const runExport = async (kind: ExportFormat, keys: ExportColumnKey[]) => {
    const storeName = storeProfile?.name ?? "";
    try {
      await step("Fetching products...", 10);
      const rows = await getProductExportRows(filteredIds ?? undefined);
      let body: Blob;
      if (kind === "pdf") {
        await step("Preparing data...", 35);
        const table = buildExportRows(rows, keys);
        await step("Rendering PDF...", 60);
        body = await generateReportPdfBlob({ storeName: storeName || "Store", title: "Product Export", subtitle: productsWord(rows.length, filtered), headers: table.headers, rows: table.rows });
      } else {
        await step(kind === "csv" ? "Building CSV..." : "Building spreadsheet...", 60);
        body = await buildExportBlob(rows, keys, kind);
      }
      downloadBlob(body, buildExportFilename({ kind: "Products", extension: kind, storeName }));
      await step("Done", 100);
      toast.success(`Exported ${productsWord(rows.length, filtered)}`);
      setTimeout(() => setOverlay(null), OVERLAY_CLOSE_DELAY_MS);
    } catch (error) {
      console.error("Exporting the catalog failed", error);
      setOverlay(null);
      toast.error("Couldn't export the products. Please try again.");
    }
  };

  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="outline">
            <DownloadIcon />
            Export
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          {filtered && <DropdownMenuLabel className="text-xs font-normal">Filter active: exports {filteredIds.length} shown {pluralize(filteredIds.length, "product")}</DropdownMenuLabel>}
          <DropdownMenuItem onSelect={() => setFormat("csv")}>Export as CSV</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => setFormat("xlsx")}>Export as XLSX</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => setFormat("pdf")}>Export as PDF</DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <ExportColumnsDialog
        open={format !== null}
        onOpenChange={(open) => !open && setFormat(null)}
        onConfirm={(keys) => format && void runExport(format, keys)}
      />
      {overlay && <LoadingOverlay message={overlay.message} progress={overlay.progress} />}
    </>
  );
}
