"use client";

import { MinusIcon, PlusIcon } from "lucide-react";
import { useEffect, useId, useState } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { Button, Input, Label } from "@/foundation/ui";
import { useStore } from "@/identity";
import { displayName, useUppercaseDisplay } from "@/identity/store/display-case";
import { PRINT_FRAME_DOCUMENT_ERROR, PRINT_FRAME_WINDOW_ERROR, printNode } from "../printing";
import {
  clampWhole,
  LABEL_LAYOUTS,
  labelCode,
  labelPriceText,
  labelPrintStyle,
  labelSummary,
  MAX_COPIES,
  maxStartPosition,
  MIN_COPIES,
  QUICK_COPIES,
  readLabelLayout,
  writeLabelLayout,
  type LabelLayout,
  type LabelLayoutKey,
  type LabelProduct,
} from "./label-layouts";
import { buildLabelSheet, repeatLabels, type LabelContent } from "./label-markup";

/** The quantity, paper and start position of a label job, the paper remembered on the device. */
export function useLabelJob() {
  // "roll" until the page is live, then the device's remembered choice.
  const [layoutKey, setLayoutKey] = useState<LabelLayoutKey>("roll");
  useEffect(() => setLayoutKey(readLabelLayout()), []);
  const [copiesText, setCopiesText] = useState("1");
  const [startText, setStartText] = useState("1");
  const layout = LABEL_LAYOUTS[layoutKey];
  const copies = clampWhole(copiesText, MIN_COPIES, MAX_COPIES);
  const start = layout.key === "a4" ? clampWhole(startText, 1, maxStartPosition(layout)) : 1;
  return {
    layout,
    copies,
    start,
    copiesText,
    startText,
    setCopiesText,
    setStartText,
    chooseLayout(key: LabelLayoutKey) {
      setLayoutKey(key);
      writeLabelLayout(key);
    },
    reset() {
      setCopiesText("1");
      setStartText("1");
    },
  };
}

export type LabelJob = ReturnType<typeof useLabelJob>;

/** The label texts of the store: name in its display case and the price with its currency. */
export function useLabelContent() {
  const { storeProfile } = useStore();
  const uppercase = useUppercaseDisplay();
  return (product: LabelProduct, layout: LabelLayout): LabelContent => ({
    name: displayName(product.name, uppercase),
    code: labelCode(product, layout).code,
    price: labelPriceText(product.unit_price, storeProfile?.currency),
  });
}

const PRINT_DIALOG_FAILURES = new Set([PRINT_FRAME_DOCUMENT_ERROR, PRINT_FRAME_WINDOW_ERROR]);

/** Builds each label once, repeats it, lays the job out and prints it; false (with a toast) on failure. */
export async function printLabelJob(contents: readonly LabelContent[], job: LabelJob, limit: number): Promise<boolean> {
  try {
    const labels = repeatLabels(document, contents, job.copies, limit);
    await printNode(buildLabelSheet(document, labels, job.layout, job.start), labelPrintStyle(job.layout));
    return true;
  } catch (error) {
    console.error("Printing labels failed", error);
    const message = error instanceof Error ? error.message : "";
    toast.error(PRINT_DIALOG_FAILURES.has(message) ? "Couldn't open the print dialog. Please try again." : "Failed to initiate printing");
    return false;
  }
}

export function LabelJobControls({ job, quantityLabel, labels }: { job: LabelJob; quantityLabel: string; labels: number }) {
  const quantityId = useId();
  const startId = useId();
  const { copies, layout } = job;
  return (
    <div className="flex flex-col gap-4" data-slot="label-job-controls">
      <div className="flex flex-col gap-2">
        <Label htmlFor={quantityId}>{quantityLabel}</Label>
        <div className="flex items-center gap-2">
          <Button type="button" variant="outline" size="icon" aria-label="One fewer label" disabled={copies <= MIN_COPIES} onClick={() => job.setCopiesText(String(copies - 1))}>
            <MinusIcon />
          </Button>
          <Input
            id={quantityId}
            type="number"
            inputMode="numeric"
            min={MIN_COPIES}
            max={MAX_COPIES}
            className="w-24 text-center"
            value={job.copiesText}
            onChange={(event) => job.setCopiesText(event.target.value)}
            onBlur={() => job.setCopiesText(String(copies))}
          />
          <Button type="button" variant="outline" size="icon" aria-label="One more label" disabled={copies >= MAX_COPIES} onClick={() => job.setCopiesText(String(copies + 1))}>
            <PlusIcon />
          </Button>
        </div>
        <div className="flex gap-2" role="group" aria-label="Quick choices">
          {QUICK_COPIES.map((count) => (
            <Button key={count} type="button" size="sm" variant={copies === count ? "default" : "outline"} aria-pressed={copies === count} onClick={() => job.setCopiesText(String(count))}>
              {count}
            </Button>
          ))}
        </div>
      </div>
      <fieldset className="flex flex-col gap-2">
        <legend className="mb-2 text-sm font-medium">Paper</legend>
        <div className="grid gap-2 sm:grid-cols-2">
          {Object.values(LABEL_LAYOUTS).map((option) => (
            <label
              key={option.key}
              className={cn("flex cursor-pointer items-start gap-2 rounded-md border p-3", option.key === layout.key && "border-primary ring-1 ring-primary")}
            >
              <input type="radio" name="label-paper" className="mt-1" checked={option.key === layout.key} onChange={() => job.chooseLayout(option.key)} />
              <span className="flex flex-col">
                <span className="text-sm font-medium">{option.title}</span>
                <span className="text-xs text-muted-foreground">{option.detail}</span>
              </span>
            </label>
          ))}
        </div>
      </fieldset>
      {layout.key === "a4" && (
        <div className="flex flex-col gap-2">
          <Label htmlFor={startId}>Start at position</Label>
          <Input
            id={startId}
            type="number"
            inputMode="numeric"
            min={1}
            max={maxStartPosition(layout)}
            className="w-24"
            value={job.startText}
            onChange={(event) => job.setStartText(event.target.value)}
            onBlur={() => job.setStartText(String(job.start))}
          />
          <p className="text-xs text-muted-foreground">
            Using a partly used sheet? Skip the labels already peeled off, counted across then down from the top left. Print at 100% scale with &quot;Fit to page&quot; off so labels line up.
          </p>
        </div>
      )}
      <p className="text-sm font-medium" data-slot="label-summary">
        {labelSummary(labels, layout, job.start)}
      </p>
    </div>
  );
}
