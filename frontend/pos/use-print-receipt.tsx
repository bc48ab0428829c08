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

export const RECEIPT_PAGE_STYLE: Record<ReceiptPaperSize, string> = {
  thermal: "@page { size: 80mm auto; margin: 0; } body { margin: 0; padding: 0; background: white; }",
  a4: "@page { size: A4; margin: 10mm; } body { margin: 0; background: white; }",
};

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
        await printNode(document, RECEIPT_PAGE_STYLE[paperSize]);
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
