"use client";

import { UploadIcon } from "lucide-react";
import { useId, useMemo, useRef, useState, type DragEvent } from "react";
import { Alert, AlertDescription, Button, Checkbox, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle, Label, Progress } from "@/foundation/ui";
import { useAuth } from "@/identity";
import { parseWorkbookSheet, readWorkbookFile, SpreadsheetFormatError, type SheetContents, type WorkbookHandle } from "../spreadsheets";
import { detectColumnMapping, FIELD_LABELS, findDuplicateGroups, mapRowToProduct, type ColumnMapping, type ImportField, type ProductDraft } from "./column-mapping";
import { importProductRows, ImportRowError, type ImportResult } from "./import-products";
import {
  duplicateGroupNames,
  duplicatesText,
  IMPORT_FAILED_MESSAGE,
  importButtonText,
  importProgressText,
  importResultText,
  matchedColumnsText,
  rowsToImportText,
  skippedRowText,
  stockNotUpdatedText,
  UNREADABLE_FILE_MESSAGE,
} from "./import-texts";

const ACCEPTED = [".csv", ".xls", ".xlsx"];
const STOCK_OPTION_NOTE =
  "Off by default: a product already in your catalog only has its name/price/category updated, never its stock (so re-importing the same file twice can't double-count quantity). Turn this on if this file has current stock counts you want applied — recorded as a proper stock adjustment, visible in Stock Movements.";

type Step =
  | { kind: "pick"; error?: string }
  | { kind: "sheet"; handle: WorkbookHandle }
  | { kind: "map"; failure?: string }
  | { kind: "duplicates"; groups: number[][] }
  | { kind: "importing"; done: number; total: number }
  | { kind: "result"; result: ImportResult };

export interface ProductImportDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onImported?: () => void;
}

function readFailure(error: unknown): string {
  return error instanceof SpreadsheetFormatError ? error.message : UNREADABLE_FILE_MESSAGE;
}

/** Brings a product list in from a CSV or XLSX file, showing how the columns matched first. */
export function ProductImportDialog({ open, onOpenChange, onImported }: ProductImportDialogProps) {
  const { user } = useAuth();
  const fileInput = useRef<HTMLInputElement>(null);
  const sheetChooserId = useId();
  const stockOptionId = useId();
  const [step, setStep] = useState<Step>({ kind: "pick" });
  const [workbook, setWorkbook] = useState<WorkbookHandle | null>(null);
  const [sheet, setSheet] = useState<SheetContents>({ headers: [], rows: [] });
  const [mapping, setMapping] = useState<ColumnMapping>({});
  const [updateStock, setUpdateStock] = useState(false);
  const drafts = useMemo(
    () => sheet.rows.map((row) => mapRowToProduct(row, mapping)).filter((draft): draft is ProductDraft => draft !== null),
    [sheet, mapping],
  );

  const reset = () => {
    setStep({ kind: "pick" });
    setWorkbook(null);
    setSheet({ headers: [], rows: [] });
    setMapping({});
    setUpdateStock(false);
  };
  const changeOpen = (next: boolean) => {
    if (!next && step.kind === "importing") return;
    if (!next) reset();
    onOpenChange(next);
  };

  const openSheet = (handle: WorkbookHandle, name: string) => {
    const contents = parseWorkbookSheet(handle, name);
    setSheet(contents);
    setMapping(detectColumnMapping(contents.headers));
    setStep({ kind: "map" });
  };

  const takeFiles = async (files: FileList | File[]) => {
    const list = Array.from(files);
    if (list.length !== 1) {
      setStep({ kind: "pick", error: "Drop one file at a time." });
      return;
    }
    const [file] = list;
    if (!ACCEPTED.some((extension) => file.name.toLowerCase().endsWith(extension))) {
      setStep({ kind: "pick", error: `${file.name} isn't a spreadsheet. Drop a CSV or XLSX file.` });
      return;
    }
    try {
      const handle = await readWorkbookFile(file);
      setWorkbook(handle);
      if (handle.sheetNames.length > 1) setStep({ kind: "sheet", handle });
      else openSheet(handle, handle.sheetNames[0] ?? "");
    } catch (error) {
      console.error("Reading the import file failed", error);
      setStep({ kind: "pick", error: readFailure(error) });
    }
  };

  const runImport = async () => {
    setStep({ kind: "importing", done: 0, total: drafts.length });
    try {
      const result = await importProductRows(drafts, (done, total) => setStep({ kind: "importing", done, total }), {
        updateStockForMatched: updateStock,
        performedBy: user?.id ?? null,
      });
      setStep({ kind: "result", result });
      onImported?.();
    } catch (error) {
      console.error("Importing products failed", error);
      const detail = error instanceof ImportRowError ? error.message : error instanceof Error ? error.message : undefined;
      setStep({ kind: "map", failure: detail });
    }
  };

  const startImport = () => {
    const groups = findDuplicateGroups(drafts);
    if (groups.length > 0) setStep({ kind: "duplicates", groups });
    else void runImport();
  };

  const backFromMapping = () => {
    if (workbook && workbook.sheetNames.length > 1) setStep({ kind: "sheet", handle: workbook });
    else reset();
  };

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    void takeFiles(event.dataTransfer.files);
  };

  let body;
  switch (step.kind) {
    case "pick":
      body = (
        <>
          <button
            type="button"
            data-slot="import-drop-zone"
            className="flex w-full flex-col items-center gap-2 rounded-lg border-2 border-dashed p-8 text-center hover:bg-muted/50"
            onClick={() => fileInput.current?.click()}
            onDragOver={(event) => event.preventDefault()}
            onDrop={onDrop}
          >
            <UploadIcon className="size-8 text-muted-foreground" aria-hidden />
            <span className="font-medium">Drop your spreadsheet here</span>
            <span className="text-sm text-muted-foreground">or choose a file from this device</span>
            <span className="text-xs text-muted-foreground">CSV or XLSX. Save older .xls files as .xlsx first.</span>
          </button>
          <input
            ref={fileInput}
            type="file"
            className="sr-only"
            tabIndex={-1}
            aria-label="Spreadsheet file"
            accept={ACCEPTED.join(",")}
            onChange={(event) => {
              if (event.target.files) void takeFiles(event.target.files);
              event.target.value = "";
            }}
          />
          {step.error && (
            <Alert variant="destructive" data-slot="import-error">
              <AlertDescription>{step.error}</AlertDescription>
            </Alert>
          )}
        </>
      );
      break;
    case "sheet":
      body = (
        <>
          <p className="text-sm">This file has {step.handle.sheetNames.length} sheets. Select the one with your product list.</p>
          <Label htmlFor={sheetChooserId}>Select a sheet</Label>
          <select
            id={sheetChooserId}
            className="h-9 rounded-md border bg-background px-2 text-sm"
            defaultValue=""
            onChange={(event) => event.target.value && openSheet(step.handle, event.target.value)}
          >
            <option value="" disabled>
              Select a sheet
            </option>
            {step.handle.sheetNames.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
          <DialogFooter>
            <Button variant="outline" onClick={reset}>
              Back
            </Button>
          </DialogFooter>
        </>
      );
      break;
    case "map": {
      const quantityMapped = Object.values(mapping).includes("quantity");
      body = (
        <>
          {step.failure !== undefined && (
            <Alert variant="destructive" data-slot="import-error">
              <AlertDescription>
                <span>{IMPORT_FAILED_MESSAGE}</span>
                {step.failure && <span className="block">{step.failure}</span>}
              </AlertDescription>
            </Alert>
          )}
          <p className="text-sm">{matchedColumnsText(mapping)}</p>
          {!quantityMapped && (
            <Alert data-slot="import-no-quantity">
              <AlertDescription>
                No column is mapped to Stock Quantity, so every product will be imported with no stock. Map it below if your file has quantities.
              </AlertDescription>
            </Alert>
          )}
          <ul className="flex max-h-72 flex-col gap-2 overflow-y-auto" data-slot="import-mapping">
            {Object.keys(mapping).map((header, index) => (
              <li key={`${header}-${index}`} className="flex items-center justify-between gap-3">
                <label htmlFor={`${sheetChooserId}-column-${index}`} className="truncate text-sm font-medium">
                  {header || "(no header)"}
                </label>
                <select
                  id={`${sheetChooserId}-column-${index}`}
                  className="h-9 w-56 rounded-md border bg-background px-2 text-sm"
                  value={mapping[header]}
                  onChange={(event) => setMapping((current) => ({ ...current, [header]: event.target.value as ImportField }))}
                >
                  {Object.entries(FIELD_LABELS).map(([field, label]) => (
                    <option key={field} value={field}>
                      {label}
                    </option>
                  ))}
                </select>
              </li>
            ))}
          </ul>
          <p className="text-sm text-muted-foreground">{rowsToImportText(drafts.length)}</p>
          <div className="flex items-start gap-2">
            <Checkbox id={stockOptionId} checked={updateStock} onCheckedChange={(checked) => setUpdateStock(checked === true)} />
            <div className="flex flex-col gap-1">
              <Label htmlFor={stockOptionId}>Also update stock for existing products</Label>
              <p className="text-xs text-muted-foreground">{STOCK_OPTION_NOTE}</p>
            </div>
          </div>
          <DialogFooter>
            <Button variant="outline" onClick={backFromMapping}>
              Back
            </Button>
            <Button disabled={drafts.length === 0} onClick={startImport}>
              {importButtonText(drafts.length)}
            </Button>
          </DialogFooter>
        </>
      );
      break;
    }
    case "duplicates":
      body = (
        <>
          <p className="text-sm">{duplicatesText(step.groups.length)}</p>
          <ul className="max-h-48 list-disc overflow-y-auto pl-5 text-sm" data-slot="import-duplicates">
            {duplicateGroupNames(step.groups, drafts).map((name, index) => (
              <li key={index}>{name}</li>
            ))}
          </ul>
          <DialogFooter>
            <Button variant="outline" onClick={() => setStep({ kind: "map" })}>
              Back
            </Button>
            <Button onClick={() => void runImport()}>Import Anyway</Button>
          </DialogFooter>
        </>
      );
      break;
    case "importing":
      body = (
        <div className="flex flex-col gap-2" data-slot="import-progress">
          <p className="text-sm">{importProgressText(step.done, step.total)}</p>
          <Progress label="Import progress" value={step.total === 0 ? 0 : (step.done / step.total) * 100} />
        </div>
      );
      break;
    case "result":
      body = (
        <>
          <p className="text-sm font-medium" data-slot="import-result">
            {importResultText(step.result, updateStock)}
          </p>
          {step.result.stockError && (
            <Alert variant="destructive" data-slot="import-stock-error">
              <AlertDescription>{stockNotUpdatedText(step.result.stockError)}</AlertDescription>
            </Alert>
          )}
          {step.result.skipped.length > 0 && (
            <ul className="max-h-48 overflow-y-auto text-sm text-muted-foreground">
              {step.result.skipped.map((skipped) => (
                <li key={skipped.index}>{skippedRowText(skipped)}</li>
              ))}
            </ul>
          )}
          <DialogFooter>
            <Button onClick={() => changeOpen(false)}>Done</Button>
          </DialogFooter>
        </>
      );
      break;
  }

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent data-slot="product-import-dialog" className="max-h-[90vh] overflow-y-auto sm:max-w-xl">
        <DialogHeader>
          <DialogTitle>Import products</DialogTitle>
          <DialogDescription>Bring your product list in from a spreadsheet. We&apos;ll show you how the columns matched before anything is saved.</DialogDescription>
        </DialogHeader>
        {body}
      </DialogContent>
    </Dialog>
  );
}
