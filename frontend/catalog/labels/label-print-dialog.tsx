"use client";

import { useLayoutEffect, useRef } from "react";
import { toast } from "sonner";
import { pluralize } from "@/foundation/format/helpers";
import { Alert, AlertDescription, Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui";
import { labelCode, singleLabelWarning, type LabelProduct } from "./label-layouts";
import { drawBarcode, PREVIEW_BARCODE } from "./label-markup";
import { LabelJobControls, printLabelJob, useLabelContent, useLabelJob } from "./label-controls";

export interface LabelPrintDialogProps {
  open: boolean;
  onClose: () => void;
  product: LabelProduct | null;
}

function LabelPreviewBarcode({ code }: { code: string }) {
  const svg = useRef<SVGSVGElement>(null);
  useLayoutEffect(() => {
    if (svg.current) drawBarcode(svg.current, code, PREVIEW_BARCODE);
  }, [code]);
  return <svg ref={svg} className="max-w-full" role="img" aria-label={`Barcode ${code}`} />;
}

/** Price and barcode labels for one product. */
export function LabelPrintDialog({ open, onClose, product }: LabelPrintDialogProps) {
  const job = useLabelJob();
  const contentOf = useLabelContent();
  if (!product) return null;
  const content = contentOf(product, job.layout);
  const warning = singleLabelWarning(labelCode(product, job.layout));
  const count = job.copies;
  const close = () => {
    job.reset();
    onClose();
  };
  const print = async () => {
    if (!(await printLabelJob([content], job, count))) return;
    toast.success(`Printing ${count} ${pluralize(count, "label")} for ${content.name}`);
    close();
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && close()}>
      <DialogContent data-slot="label-print-dialog" className="max-h-[90vh] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>Print Barcode Labels</DialogTitle>
          <DialogDescription>Print price and barcode labels for this product.</DialogDescription>
        </DialogHeader>
        <div className="flex flex-col gap-1">
          <span className="text-sm text-muted-foreground">Product</span>
          <span className="font-medium">{content.name}</span>
        </div>
        <LabelJobControls job={job} quantityLabel="Number of labels" labels={count} />
        <figure className="flex flex-col items-center gap-1 rounded-md border bg-white p-3 text-black" data-slot="label-preview">
          <span className="max-w-full truncate text-xs font-bold">{content.name}</span>
          <LabelPreviewBarcode code={content.code} />
          <span className="text-sm font-bold">{content.price}</span>
          <figcaption className="text-xs text-neutral-700">
            Label preview ({job.layout.widthMm} × {job.layout.heightMm} mm)
          </figcaption>
        </figure>
        {warning && (
          <Alert variant="destructive" data-slot="label-warning">
            <AlertDescription>{warning}</AlertDescription>
          </Alert>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={close}>
            Cancel
          </Button>
          <Button onClick={() => void print()}>
            Print {count} {pluralize(count, "label")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
