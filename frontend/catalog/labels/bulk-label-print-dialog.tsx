"use client";

import { useMemo } from "react";
import { toast } from "sonner";
import { pluralize } from "@/foundation/format/helpers";
import { Alert, AlertDescription, Button, Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui";
import { idLabelsWarning, labelCode, MAX_LABELS_PER_JOB, tooManyLabelsText, type LabelProduct } from "./label-layouts";
import { LabelJobControls, printLabelJob, useLabelContent, useLabelJob } from "./label-controls";

export interface BulkLabelPrintDialogProps {
  open: boolean;
  onClose: () => void;
  products: readonly LabelProduct[];
}

/** One label per listed product, each repeated by the copies asked for. */
export function BulkLabelPrintDialog({ open, onClose, products }: BulkLabelPrintDialogProps) {
  const job = useLabelJob();
  const contentOf = useLabelContent();
  const idLabels = useMemo(() => products.filter((product) => labelCode(product, job.layout).usesId).length, [products, job.layout]);
  const total = products.length * job.copies;
  const tooMany = total > MAX_LABELS_PER_JOB;
  const warning = idLabelsWarning(idLabels);
  const close = () => {
    job.reset();
    onClose();
  };
  const print = async () => {
    const contents = products.map((product) => contentOf(product, job.layout));
    if (!(await printLabelJob(contents, job, MAX_LABELS_PER_JOB))) return;
    toast.success(`Printing ${total} ${pluralize(total, "label")} for ${products.length} ${pluralize(products.length, "product")}`);
    close();
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && close()}>
      <DialogContent data-slot="bulk-label-print-dialog" className="max-h-[90vh] overflow-y-auto">
        <DialogHeader>
          <DialogTitle>
            Print labels for {products.length} {pluralize(products.length, "product")}
          </DialogTitle>
          <DialogDescription>One label per product, packed edge to edge to save paper.</DialogDescription>
        </DialogHeader>
        {warning && (
          <Alert data-slot="label-warning">
            <AlertDescription>{warning}</AlertDescription>
          </Alert>
        )}
        <LabelJobControls job={job} quantityLabel="Labels per product" labels={total} />
        {tooMany && (
          <Alert variant="destructive" data-slot="label-limit">
            <AlertDescription>{tooManyLabelsText(total)}</AlertDescription>
          </Alert>
        )}
        <DialogFooter>
          <Button variant="outline" onClick={close}>
            Cancel
          </Button>
          <Button disabled={tooMany || products.length === 0} onClick={() => void print()}>
            Print {total} {pluralize(total, "label")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
