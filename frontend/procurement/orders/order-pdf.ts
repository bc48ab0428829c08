"use client";

/**
 * "Download PDF" of an order: the purchase-order document laid out on the page (one short page,
 * no worker needed) and saved under the order number.
 */
import { useState } from "react";
import { toast } from "sonner";
import { downloadBlob } from "@/catalog/downloads";
import { formatDateSafe, formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { errorDescription } from "@/foundation/ui";
import { displayName, useStore, useUppercaseDisplay } from "@/identity";
import { purchaseOrderNumber } from "../purchase-order-number";
import type { PurchaseOrderWithItems } from "../purchase-order-reads";
import { orderStatusLabel, purchaseOrderPdfFileName } from "./order-view";

export function useDownloadOrderPdf() {
  const { storeProfile } = useStore();
  const uppercase = useUppercaseDisplay();
  const [preparing, setPreparing] = useState(false);

  const download = async (order: PurchaseOrderWithItems) => {
    if (preparing) return;
    setPreparing(true);
    try {
      const { PurchaseOrderPdf } = await import("@/reports/pdf");
      const number = purchaseOrderNumber(order);
      const pdf = PurchaseOrderPdf({
        storeName: storeProfile?.name || "Store",
        currencyCode: storeProfile?.currency ?? null,
        poNumber: number,
        vendorName: order.vendor_name || "Unknown Vendor",
        createdAt: formatDateToDDMMYYYY(order.created_at),
        status: orderStatusLabel(order.status),
        notes: order.notes,
        items: order.items.map((item) => ({
          product_name: item.product_name ? displayName(item.product_name, uppercase) : "Unknown Product",
          bulk_quantity: Number(item.bulk_quantity) || 0,
          unit_cost: Number(item.unit_cost) || 0,
          subtotal: Number(item.subtotal) || 0,
        })),
        totalAmount: Number(order.total_amount) || 0,
        generatedAt: formatDateSafe(new Date(), "d MMM yyyy, h:mm a"),
      });
      downloadBlob(pdf.output("blob"), purchaseOrderPdfFileName(number));
      toast.success("PO downloaded successfully");
    } catch (error) {
      toast.error("Couldn't build the PO PDF", { description: errorDescription(error) });
    } finally {
      setPreparing(false);
    }
  };
  return { download, preparing };
}
