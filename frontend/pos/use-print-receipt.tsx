"use client";

/**
 * Printing one document: it is laid out in an off-screen container for the device's paper, and
 * after two display frames handed to the print helper with the page rules of that paper.
 */
import { useCallback, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { toast } from "sonner";
import { printNode } from "@/catalog/printing";
import { useReceiptPaperSize, type ReceiptPaperSize } from "./receipt-paper-size";
import type { ReceiptTransaction } from "./receipt-transaction";
import { ReceiptView, type ReceiptDocumentType } from "./receipt-view";

export const PRINT_FAILED_MESSAGE = "Couldn't open the print dialog. Please try again.";

const CSS_PX_PER_MM = 96 / 25.4;
/** Paper after the document: print layout runs a line or two longer than the screen's, and a roll is cut below it. */
const ROLL_TAIL_MM = 12;

/**
 * The page rules of a document. A roll has no fixed page length, but CSS has no "80mm auto" page
 * (engines drop the rule and print on their default sheet), so the roll's page is 80 mm wide and
 * as long as the laid-out document.
 */
export function receiptPageStyle(paperSize: ReceiptPaperSize, documentHeightPx: number): string {
  if (paperSize === "a4") return "@page { size: A4; margin: 10mm; } body { margin: 0; background: white; }";
  const lengthMm = Math.ceil(documentHeightPx / CSS_PX_PER_MM) + ROLL_TAIL_MM;
  return `@page { size: 80mm ${lengthMm}mm; margin: 0; } body { margin: 0; padding: 0; background: white; }`;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

interface PrintJob {
  transaction: ReceiptTransaction;
  documentType: ReceiptDocumentType;
}

export function usePrintReceipt(): {
  print: (transaction: ReceiptTransaction, documentType?: ReceiptDocumentType) => Promise<void>;
  portal: ReactNode;
  paperSize: ReceiptPaperSize;
} {
  const { paperSize } = useReceiptPaperSize();
  const [job, setJob] = useState<PrintJob | null>(null);
  const container = useRef<HTMLDivElement>(null);

  const print = useCallback(
    async (transaction: ReceiptTransaction, documentType: ReceiptDocumentType = "receipt") => {
      setJob({ transaction, documentType });
      try {
        await nextFrame();
        await nextFrame();
        const document = container.current?.firstElementChild;
        if (!document) throw new Error("The document was not laid out");
        await printNode(document, receiptPageStyle(paperSize, document.getBoundingClientRect().height));
      } catch (error) {
        console.error("[print] Failed to print receipt:", error);
        toast.error(PRINT_FAILED_MESSAGE);
      }
    },
    [paperSize],
  );

  const portal =
    job && typeof document !== "undefined"
      ? createPortal(
          <div ref={container} aria-hidden="true" data-slot="receipt-print-container" className="pointer-events-none fixed top-0 -left-[10000px]">
            <ReceiptView transaction={job.transaction} documentType={job.documentType} paperSize={paperSize} />
          </div>,
          document.body,
        )
      : null;

  return { print, portal, paperSize };
}
