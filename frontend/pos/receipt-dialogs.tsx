"use client";

/**
 * The two document dialogs of the till: the receipt or tax invoice shown as soon as a sale is
 * saved, and the quote of the cart that has not been charged (which writes nothing).
 */
import { useId, useState, type ReactNode } from "react";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Label,
  Switch,
} from "@/foundation/ui";
import type { ReceiptTransaction } from "./receipt-transaction";
import { ReceiptView, type ReceiptDocumentType } from "./receipt-view";
import { usePrintReceipt } from "./use-print-receipt";

function DocumentPreview({ children }: { children: ReactNode }) {
  return (
    <div data-slot="receipt-preview" className="max-h-[60vh] overflow-auto rounded-md border bg-white">
      <div className="mx-auto w-fit max-w-full">{children}</div>
    </div>
  );
}

export interface SaleCompletedDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The document of the sale just saved. */
  transaction: ReceiptTransaction | null;
}

export function SaleCompletedDialog({ open, onOpenChange, transaction }: SaleCompletedDialogProps) {
  const onClose = () => onOpenChange(false);
  const ids = useId();
  const { print, portal, paperSize } = usePrintReceipt();
  // Kept while the checkout page keeps this dialog, so the next sale opens on the same choice.
  const [documentType, setDocumentType] = useState<Exclude<ReceiptDocumentType, "quote">>("receipt");
  const choose = (type: "receipt" | "tax", on: boolean) => setDocumentType(on === (type === "tax") ? "tax" : "receipt");

  return (
    <>
      <Dialog open={open && transaction !== null} onOpenChange={onOpenChange}>
        <DialogContent className="sm:max-w-lg">
          <DialogHeader>
            <DialogTitle>Sale Completed</DialogTitle>
            <DialogDescription>{`Transaction ID: ${(transaction?.id ?? "").slice(0, 8).toUpperCase()}`}</DialogDescription>
          </DialogHeader>
          <div className="flex flex-wrap gap-6">
            <div className="flex items-center gap-2">
              <Switch id={`${ids}-receipt`} checked={documentType === "receipt"} onCheckedChange={(on) => choose("receipt", on)} />
              <Label htmlFor={`${ids}-receipt`}>Receipt</Label>
            </div>
            <div className="flex items-center gap-2">
              <Switch id={`${ids}-tax`} checked={documentType === "tax"} onCheckedChange={(on) => choose("tax", on)} />
              <Label htmlFor={`${ids}-tax`}>Tax Invoice</Label>
            </div>
          </div>
          {transaction ? (
            <DocumentPreview>
              <ReceiptView transaction={transaction} paperSize={paperSize} documentType={documentType} />
            </DocumentPreview>
          ) : null}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              Close
            </Button>
            <Button type="button" disabled={!transaction} onClick={() => transaction && void print(transaction, documentType)}>
              {documentType === "tax" ? "Print Tax Invoice" : "Print Receipt"}
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      {portal}
    </>
  );
}

export interface QuotePreviewDialogProps {
  open: boolean;
  onClose(): void;
  /** Builds the quote of the cart as it stands; called once each time the dialog opens. */
  buildQuote(): ReceiptTransaction;
}

export function QuotePreviewDialog({ open, onClose, buildQuote }: QuotePreviewDialogProps) {
  const { print, portal, paperSize } = usePrintReceipt();
  const [quote, setQuote] = useState<ReceiptTransaction | null>(null);
  const [wasOpen, setWasOpen] = useState(false);
  // Built as the dialog opens, so the quote keeps its number and time while it is shown.
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setQuote(buildQuote());
  }

  return (
    <>
      <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
        <DialogContent className="sm:max-w-lg">
          <DialogHeader>
            <DialogTitle>Proforma Invoice</DialogTitle>
            <DialogDescription>
              Preview pricing for this shopping list - no sale is recorded and no stock is deducted until it&apos;s actually charged.
            </DialogDescription>
          </DialogHeader>
          {quote ? (
            <DocumentPreview>
              <ReceiptView transaction={quote} paperSize={paperSize} documentType="quote" />
            </DocumentPreview>
          ) : null}
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              Close
            </Button>
            <Button type="button" disabled={!quote} onClick={() => quote && void print(quote, "quote")}>
              Print Quote
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      {portal}
    </>
  );
}
