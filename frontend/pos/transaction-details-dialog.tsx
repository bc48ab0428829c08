"use client";

/**
 * The one sale-details dialog of the till, the daily close and the dashboards: the summary, the
 * reseller panel, the owed stock, the lines with what was returned of them, and the actions
 * (debt payment, recall for a return, reprints).
 */
import { ChevronDownIcon, PrinterIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { useQuery } from "@tanstack/react-query";
import { getCustomerById, useRecordCustomerPaymentMutation } from "@/customers";
import { RecordPaymentModal } from "@/customers/record-payment-modal";
import { formatDateSafe, formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
} from "@/foundation/ui";
import { useMediaQuery } from "@/foundation/ui/use-media-query";
import { normalizeRole, useAuth, useHasPermission, useStore } from "@/identity";
import { purchaseOrderNumber } from "@/procurement/purchase-order-number";
import type { SaleStockReconciliation } from "@/stock";
import { LinePriceNote, PriceAdjustmentBadge } from "./price-adjustment";
import { saleToReceiptTransaction } from "./receipt-transaction";
import type { ReceiptDocumentType } from "./receipt-view";
import { ResellerCommissionPanel } from "./reseller-commission-panel";
import { computeSaleProfit, type SaleDetailLine, type SaleRecord } from "./sale-reads";
import { useSaleRecord, useTransactionDetails } from "./use-sale-queries";
import { usePrintReceipt } from "./use-print-receipt";
import type { SaleServiceLine } from "@/catalog/services";

export const RECORD_PAYMENT_NOTE =
  "Payments settle this customer's oldest outstanding sale first; if they have older unpaid sales, this payment may not fully clear this one.";

const units = (count: number) => `${count} unit${count === 1 ? "" : "s"}`;
const OWED_BADGES = { open: "Stock owed · Open", partial: "Stock owed · Partial", settled: "Stock owed · Settled", none: "" } as const;

/** A sale as the dialog's openers hold it: a listed or looked-up sale. */
export type DetailSale = SaleRecord & { total_refunded?: number | null; reseller_markup_amount?: number | null };

function SummaryItem({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="grid gap-0.5 rounded-md border p-2">
      <span className="text-xs text-muted-foreground">{label}</span>
      <div className="font-medium">{children}</div>
    </div>
  );
}

export function TransactionSummaryGrid({
  sale,
  refunded,
  profit,
  showProfit,
}: {
  sale: DetailSale;
  refunded: number;
  profit: number;
  showProfit: boolean;
}) {
  const format = useFormatCurrency();
  return (
    <div data-slot="transaction-summary" className="grid grid-cols-2 gap-2 text-sm sm:grid-cols-4">
      <SummaryItem label="Customer">{sale.customer_name || "Walk-in"}</SummaryItem>
      <SummaryItem label="Payment Method">
        <span className="capitalize">{sale.payment_method || "Unknown"}</span>
      </SummaryItem>
      <SummaryItem label="Total Sale">
        {format(Number(sale.total_amount) || 0)}
        {refunded > 0 ? <span className="block text-xs text-red-700 dark:text-red-400">{`-${format(refunded)} refunded`}</span> : null}
      </SummaryItem>
      {showProfit ? (
        <SummaryItem label="Total Profit">
          <span className={profit >= 0 ? "text-emerald-700 dark:text-emerald-400" : "text-red-700 dark:text-red-400"}>{format(profit)}</span>
        </SummaryItem>
      ) : null}
    </div>
  );
}

function StockReconciliationPanel({ reconciliation }: { reconciliation: SaleStockReconciliation }) {
  const settled = reconciliation.status === "settled";
  return (
    <section data-slot="stock-reconciliation" aria-label="Stock Reconciliation" className="grid gap-2 rounded-md border border-amber-500/50 p-3 text-sm">
      <div className="flex items-center gap-2">
        <h3 className="font-semibold">Stock Reconciliation</h3>
        <Badge variant="outline">{OWED_BADGES[reconciliation.status]}</Badge>
      </div>
      <p>
        {settled
          ? `${units(reconciliation.originallyOwed)} in this sale were sold before stock receipt and have been fully settled.`
          : `${units(reconciliation.outstanding)} in this sale were sold without sufficient recorded stock and await delivery reconciliation.`}
      </p>
      <div className="grid grid-cols-3 gap-2">
        <SummaryItem label="Originally Owed">{reconciliation.originallyOwed}</SummaryItem>
        <SummaryItem label="Settled">{reconciliation.settled}</SummaryItem>
        <SummaryItem label="Outstanding">{reconciliation.outstanding}</SummaryItem>
      </div>
      {reconciliation.settlements.length > 0 ? (
        <div className="grid gap-1">
          <h4 className="font-medium">Settlement Receipts</h4>
          <ul className="grid gap-0.5 text-xs">
            {reconciliation.settlements.map((settlement, index) => (
              <li key={index}>
                {`${settlement.productName || "Product"} · ${units(settlement.quantity)}`}
                {settlement.purchaseOrderId ? ` via ${purchaseOrderNumber({ id: settlement.purchaseOrderId })}` : ""}
                {` ${formatDateSafe(settlement.movementDate, "dd/MM/yyyy HH:mm", "")}`}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </section>
  );
}

/** The quantity cell of a product line: owed and returned units beside the count. */
function lineQuantity(line: SaleDetailLine): string {
  const quantity = Number(line.quantity) || 0;
  const owed = Number(line.originally_owed) || 0;
  let text = String(quantity);
  if (owed > 0) {
    const recorded = Math.max(0, quantity - owed);
    text += recorded > 0 ? ` (${recorded} recorded · ${owed} owed)` : ` (${owed} owed)`;
  }
  if (line.returned_quantity > 0) text += ` (-${line.returned_quantity} returned)`;
  return text;
}

interface ShownLine {
  key: string;
  name: string;
  service: boolean;
  quantity: string;
  returned: number;
  unitPrice: number;
  listPrice: number | null;
  total: number;
}

function shownLines(items: SaleDetailLine[], services: SaleServiceLine[]): ShownLine[] {
  return [
    ...items.map((line) => ({
      key: line.id,
      name: line.product_name || "Unknown Item",
      service: false,
      quantity: lineQuantity(line),
      returned: line.returned_quantity,
      unitPrice: Number(line.unit_price) || 0,
      listPrice: line.list_price,
      total: Number(line.total_price) || 0,
    })),
    ...services.map((line) => {
      const returned = Number(line.returned_quantity) || 0;
      return {
        key: line.id,
        name: line.service_name,
        service: true,
        quantity: `${Number(line.quantity) || 0}${returned > 0 ? ` (-${returned} returned)` : ""}`,
        returned,
        unitPrice: Number(line.unit_price) || 0,
        listPrice: null,
        total: Number(line.total_price) || 0,
      };
    }),
  ];
}

function LineName({ line }: { line: ShownLine }) {
  return (
    <span className="flex flex-wrap items-center gap-1">
      <span className={line.service ? undefined : "uppercase"}>{line.name}</span>
      {line.service ? <Badge variant="secondary">Service</Badge> : null}
    </span>
  );
}

function SaleLines({ lines }: { lines: ShownLine[] }) {
  const format = useFormatCurrency();
  const wide = useMediaQuery("(min-width: 640px)");
  if (wide) {
    return (
      <table data-slot="sale-lines" className="w-full text-sm">
        <thead>
          <tr className="border-b text-left text-muted-foreground">
            <th className="py-1 font-medium">Item</th>
            <th className="py-1 font-medium">Qty</th>
            <th className="py-1 text-right font-medium">Price</th>
            <th className="py-1 text-right font-medium">Total</th>
          </tr>
        </thead>
        <tbody>
          {lines.map((line) => (
            <tr key={line.key} className="border-b align-top last:border-0">
              <td className="py-1.5 pr-2">
                <LineName line={line} />
              </td>
              <td className="py-1.5 pr-2">{line.quantity}</td>
              <td className="py-1.5 text-right">
                {format(line.unitPrice)}
                <LinePriceNote unitPrice={line.unitPrice} listPrice={line.listPrice} />
              </td>
              <td className="py-1.5 text-right">{format(line.total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    );
  }
  return (
    <section data-slot="sale-lines" aria-label="Items" className="grid gap-2">
      <h3 className="text-sm font-semibold">Items</h3>
      {lines.map((line) => (
        <div key={line.key} className="grid gap-0.5 rounded-md border p-2 text-sm">
          <LineName line={line} />
          <span className="text-muted-foreground">{`${line.quantity} × ${format(line.unitPrice)}`}</span>
          <LinePriceNote unitPrice={line.unitPrice} listPrice={line.listPrice} />
          <span className="font-medium">{format(line.total)}</span>
          {line.returned > 0 ? <span className="text-xs text-red-700 dark:text-red-400">{`${line.returned} units returned`}</span> : null}
        </div>
      ))}
    </section>
  );
}

/** The lines' own markup and cut against their list prices, as the list's SQL sums them. */
function linePriceAdjustments(items: readonly SaleDetailLine[]): { markup: number; cut: number } {
  let markup = 0;
  let cut = 0;
  for (const line of items) {
    if (line.list_price === null || line.list_price === undefined) continue;
    const difference = Number(line.unit_price) - Number(line.list_price);
    if (difference > 0.005) markup += difference * Number(line.quantity);
    else if (difference < -0.005) cut -= difference * Number(line.quantity);
  }
  return { markup, cut };
}

export interface TransactionDetailsDialogProps {
  sale: DetailSale | null;
  onClose(): void;
  /** Given when the opener allows returns: admins get "Recall / Return". */
  onRecallReturn?: (sale: DetailSale) => void;
}

export function TransactionDetailsDialog({ sale: opened, onClose, onRecallReturn }: TransactionDetailsDialogProps) {
  // The opener's row, brought up to date: a payment taken here moves its status and amount paid.
  const current = useSaleRecord(opened?.id ?? null);
  const sale: DetailSale | null = opened ? { ...opened, ...(current.data ?? {}) } : null;
  const { user, isAdmin } = useAuth();
  const { storeProfile } = useStore();
  const canReprint = useHasPermission("reprint_receipt");
  const canTakePayment = useHasPermission("manage_customers");
  const details = useTransactionDetails(sale?.id ?? null);
  const { print, portal } = usePrintReceipt();
  const [paying, setPaying] = useState(false);
  const recordPayment = useRecordCustomerPaymentMutation();
  const customer = useQuery({
    queryKey: ["transactionDetailsCustomer", sale?.customer_id ?? null],
    queryFn: () => getCustomerById(sale?.customer_id as string),
    enabled: paying && Boolean(sale?.customer_id),
  });

  const items = details.data?.items ?? [];
  const services = details.data?.services ?? [];
  const reconciliation = details.data?.stockReconciliation;
  const refunded = Number(details.data?.returnsData[0]?.total_refunded ?? sale?.total_refunded ?? 0) || 0;
  const profit = sale ? computeSaleProfit(sale, items, refunded) : 0;
  const { markup, cut } = linePriceAdjustments(items);
  const salesStaff = normalizeRole(user?.role) === "sales_staff";
  const owesPayment = sale && (sale.payment_status === "pending" || sale.payment_status === "partial") && sale.customer_id;
  const date = sale?.transaction_date ?? sale?.created_at;

  const reprint = (documentType: ReceiptDocumentType) => {
    if (!sale) return;
    void print(saleToReceiptTransaction(sale, [...items, ...services]), documentType);
  };

  return (
    <>
      <Dialog open={sale !== null} onOpenChange={(open) => (open ? undefined : onClose())}>
        <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-3xl">
          <DialogHeader>
            <DialogTitle>Transaction Details</DialogTitle>
            <DialogDescription>
              {sale
                ? `Reference: ${sale.transaction_number} • ${formatDateToDDMMYYYY(date)} ${formatDateSafe(date, "h:mm a", "")}` +
                  (sale.cashier_name ? ` • Sold by ${sale.cashier_name}` : "")
                : ""}
            </DialogDescription>
          </DialogHeader>
          {sale ? (
            <div className="grid gap-3">
              <TransactionSummaryGrid sale={sale} refunded={refunded} profit={profit} showProfit={!salesStaff} />
              {markup > 0 || cut > 0 ? (
                <div className="flex flex-wrap items-center gap-2 text-sm">
                  <span>Against list price:</span>
                  <PriceAdjustmentBadge markup={markup} cut={cut} />
                </div>
              ) : null}
              <ResellerCommissionPanel sale={sale} userId={user?.id ?? null} isAdmin={isAdmin} />
              {reconciliation && reconciliation.originallyOwed > 0 ? <StockReconciliationPanel reconciliation={reconciliation} /> : null}
              <SaleLines lines={shownLines(items, services)} />
            </div>
          ) : null}
          <DialogFooter className="flex-wrap gap-2">
            {owesPayment && canTakePayment ? (
              <Button type="button" variant="outline" onClick={() => setPaying(true)}>
                Record Payment
              </Button>
            ) : null}
            {sale && isAdmin && onRecallReturn ? (
              <Button type="button" variant="outline" onClick={() => onRecallReturn(sale)}>
                Recall / Return
              </Button>
            ) : null}
            {canReprint ? (
              <div className="flex">
                <Button type="button" className="rounded-r-none" disabled={!details.data} onClick={() => reprint("receipt")}>
                  <PrinterIcon aria-hidden="true" />
                  Print Receipt
                </Button>
                <DropdownMenu>
                  <DropdownMenuTrigger asChild>
                    <Button type="button" className="rounded-l-none border-l border-primary-foreground/30 px-2" aria-label="More print options" disabled={!details.data}>
                      <ChevronDownIcon aria-hidden="true" />
                    </Button>
                  </DropdownMenuTrigger>
                  <DropdownMenuContent align="end">
                    <DropdownMenuItem onSelect={() => reprint("tax")}>Print Tax Invoice</DropdownMenuItem>
                  </DropdownMenuContent>
                </DropdownMenu>
              </div>
            ) : null}
          </DialogFooter>
        </DialogContent>
      </Dialog>
      {sale && owesPayment ? (
        <RecordPaymentModal
          open={paying && customer.data !== undefined}
          onClose={() => setPaying(false)}
          currency={storeProfile?.currency ?? undefined}
          customer={
            customer.data
              ? {
                  id: customer.data.id,
                  name: `${customer.data.first_name} ${customer.data.last_name ?? ""}`.trim(),
                  outstanding_balance: Number(customer.data.outstanding_balance) || 0,
                }
              : null
          }
          amount={Math.max(0, (Number(sale.total_amount) || 0) - (Number(sale.amount_paid) || 0))}
          note={RECORD_PAYMENT_NOTE}
          onSubmit={async (amount, paymentMethod, notes) => {
            try {
              await recordPayment.mutateAsync({ customerId: sale.customer_id as string, amount, paymentMethod, notes });
              toast.success("Payment recorded successfully");
              setPaying(false);
            } catch (error) {
              console.error("Failed to record payment", error);
              toast.error(error instanceof Error && error.message ? error.message : "Failed to record payment");
            }
          }}
        />
      ) : null}
      {portal}
    </>
  );
}
