/**
 * How the order screen reads an order: its status badge, which filter chip lists it, the steps of
 * its status timeline and the name its PDF is saved under.
 */
import { PURCHASE_ORDER_STATUS } from "../purchase-order-states";

export type OrderFilter = "all" | "drafts" | "sent" | "partial" | "received" | "missing_expiry";

export const ORDER_FILTERS: readonly { value: OrderFilter; label: string }[] = [
  { value: "all", label: "All Orders" },
  { value: "drafts", label: "Drafts" },
  { value: "sent", label: "Sent" },
  { value: "partial", label: "Partial" },
  { value: "received", label: "Received" },
  { value: "missing_expiry", label: "Missing Expiry" },
];

interface ListedOrder {
  status: string | null;
  has_missing_expiry?: number | null;
}

const isReceivedSome = (status: string | null) =>
  status === PURCHASE_ORDER_STATUS.received || status === PURCHASE_ORDER_STATUS.partiallyReceived;

/** A legacy "draft" is listed only under all orders: the drafts chip means "pending". */
export function matchesOrderFilter(order: ListedOrder, filter: OrderFilter): boolean {
  switch (filter) {
    case "all":
      return true;
    case "drafts":
      return order.status === PURCHASE_ORDER_STATUS.pending;
    case "sent":
      return order.status === PURCHASE_ORDER_STATUS.sent;
    case "partial":
      return order.status === PURCHASE_ORDER_STATUS.partiallyReceived;
    case "received":
      return order.status === PURCHASE_ORDER_STATUS.received;
    case "missing_expiry":
      return isReceivedSome(order.status) && Boolean(order.has_missing_expiry);
  }
}

const STATUS_LABELS: Record<string, string> = {
  received: "Received",
  partially_received: "Partially Received",
  sent: "Sent",
  pending: "Draft",
  draft: "Draft",
};

export function orderStatusLabel(status: string | null | undefined): string {
  return STATUS_LABELS[status ?? ""] ?? status ?? "";
}

export interface TimelineStep {
  label: string;
  reached: boolean;
}

/** Draft, then Sent (never for an immediate purchase), then Partially Received or Received. */
export function orderTimeline(order: { status: string | null; type: string | null }): TimelineStep[] {
  const { status } = order;
  const steps: TimelineStep[] = [{ label: "Draft", reached: true }];
  if (order.type !== "immediate") {
    steps.push({ label: "Sent", reached: status === PURCHASE_ORDER_STATUS.sent || isReceivedSome(status) });
  }
  if (status === PURCHASE_ORDER_STATUS.partiallyReceived) steps.push({ label: "Partially Received", reached: true });
  else steps.push({ label: "Received", reached: status === PURCHASE_ORDER_STATUS.received });
  return steps;
}

/**
 * The PDF's file name: the order number and ".pdf", keeping only letters, digits, ".", "_" and "-"
 * (an order number may arrive by sync from another device, so it never chooses a path).
 */
export function purchaseOrderPdfFileName(orderNumber: string): string {
  const safe = orderNumber.replace(/[^A-Za-z0-9._-]/g, "").replace(/^\.+/, "");
  return `${safe || "purchase-order"}.pdf`;
}
