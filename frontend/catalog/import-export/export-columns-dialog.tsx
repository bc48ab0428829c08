"use client";

import { useEffect, useId, useState } from "react";
import { Button, Checkbox, Dialog, DialogContent, DialogFooter, DialogHeader, DialogTitle, Label } from "@/foundation/ui";
import { readJson, writeJson } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { EXPORT_COLUMNS, EXPORT_COLUMN_KEYS, readExportColumnChoice, type ExportColumnKey } from "./export-products";

export interface ExportColumnsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: (keys: ExportColumnKey[]) => void;
}

/** Picks the columns of an export, starting from the last choice made on this device. */
export function ExportColumnsDialog({ open, onOpenChange, onConfirm }: ExportColumnsDialogProps) {
  const idPrefix = useId();
  const [chosen, setChosen] = useState<ExportColumnKey[]>(EXPORT_COLUMN_KEYS);
  useEffect(() => {
    if (open) setChosen(readExportColumnChoice(readJson<unknown>(STORAGE_KEYS.exportColumns, null)));
  }, [open]);

  const toggle = (key: ExportColumnKey, on: boolean) =>
    setChosen((current) => EXPORT_COLUMN_KEYS.filter((candidate) => (candidate === key ? on : current.includes(candidate))));
  const confirm = () => {
    writeJson(STORAGE_KEYS.exportColumns, chosen);
    onOpenChange(false);
    onConfirm(chosen);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-slot="export-columns-dialog">
        <DialogHeader>
          <DialogTitle>Choose columns to export</DialogTitle>
        </DialogHeader>
        <ul className="grid gap-2 sm:grid-cols-2">
          {EXPORT_COLUMNS.map((column) => (
            <li key={column.key} className="flex items-center gap-2">
              <Checkbox id={`${idPrefix}-${column.key}`} checked={chosen.includes(column.key)} onCheckedChange={(checked) => toggle(column.key, checked === true)} />
              <Label htmlFor={`${idPrefix}-${column.key}`}>{column.header}</Label>
            </li>
          ))}
        </ul>
        <DialogFooter>
          <Button variant="outline" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={chosen.length === 0} onClick={confirm}>
            Export
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
