"use client";

/**
 * The order-level fields of the editor (type, vendor, payment, due date, notes), the bar that
 * shows them once confirmed, and the dialog that changes them afterwards.
 */
import { InfoIcon, PencilIcon } from "lucide-react";
import type { ReactNode } from "react";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import {
  Button,
  DatePickerInput,
  HintTooltip,
  Input,
  Label,
  ResponsiveModal,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  Textarea,
} from "@/foundation/ui";
import type { PurchaseOrderType } from "../line-arithmetic";
import type { PaymentStatus } from "../purchase-orders";
import { SELF_PURCHASE_VENDOR_ID } from "../purchase-order-states";
import { PAYMENT_STATUS_OPTIONS } from "./editor-rules";
import { VendorCombobox, vendorName } from "./vendor-combobox";

export interface OrderDetails {
  type: PurchaseOrderType;
  vendorId: string;
  paymentStatus: PaymentStatus;
  /** Set once the user picks a payment status; a type change then leaves it alone. */
  paymentChosen: boolean;
  amountPaid: string;
  dueDate: string;
  notes: string;
}

export interface PODetailsFieldsProps {
  details: OrderDetails;
  onChange: (patch: Partial<OrderDetails>) => void;
  total: number;
  suppliers: readonly { id: string; name: string }[];
  onCreateSupplier: () => void;
  poTypeLocked?: boolean;
  hideTypeToggle?: boolean;
}

function HintLabel({ htmlFor, label, hint }: { htmlFor?: string; label: string; hint: string }) {
  return (
    <div className="flex items-center gap-1">
      <Label htmlFor={htmlFor}>{label}</Label>
      <HintTooltip text={hint}>
        <button type="button" className="text-muted-foreground" aria-label={`About ${label}`}>
          <InfoIcon className="size-3.5" aria-hidden />
        </button>
      </HintTooltip>
    </div>
  );
}

const TYPE_HINTS: Record<PurchaseOrderType, string> = {
  immediate: "Adds stock and updates selling prices store-wide as soon as you save.",
  standard: "Records the order only. Stock and pricing are entered later, when you receive it.",
};

export function PODetailsFields({ details, onChange, total, suppliers, onCreateSupplier, poTypeLocked, hideTypeToggle }: PODetailsFieldsProps) {
  const format = useFormatCurrency();
  const thisYear = new Date().getFullYear();
  const typed = Number(details.amountPaid);
  const over = total > 0 && details.amountPaid.trim() !== "" && Number.isFinite(typed) && typed > total;
  return (
    <div className="grid gap-4" data-slot="po-details-fields">
      {!hideTypeToggle && (
        <div className="grid gap-1.5">
          <span className="text-sm font-medium" id="po-type-label">
            Order Type
          </span>
          <Tabs value={details.type} onValueChange={(value) => onChange({ type: value as PurchaseOrderType })}>
            <TabsList aria-labelledby="po-type-label">
              {(["immediate", "standard"] as const).map((type) => (
                <TabsTrigger key={type} value={type} disabled={poTypeLocked && type !== details.type} title={poTypeLocked ? "Start a new PO to change type" : undefined}>
                  {type === "immediate" ? "Immediate Purchase" : "Purchase Order"}
                </TabsTrigger>
              ))}
            </TabsList>
            {(["immediate", "standard"] as const).map((type) => (
              <TabsContent key={type} value={type}>
                <p className="text-xs text-muted-foreground">{TYPE_HINTS[type]}</p>
              </TabsContent>
            ))}
          </Tabs>
        </div>
      )}
      <div className="grid gap-1.5">
        <HintLabel
          htmlFor="po-vendor"
          label="Select Vendor"
          hint={'The supplier you\'re ordering from. Pick "Self / Walk-in Purchase" if there\'s no vendor on file for this order.'}
        />
        <VendorCombobox id="po-vendor" value={details.vendorId} onValueChange={(vendorId) => onChange({ vendorId })} suppliers={suppliers} onCreateSupplier={onCreateSupplier} />
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <div className="grid gap-1.5">
          <HintLabel htmlFor="po-payment" label="Payment Status" hint="Whether the vendor has been paid for this order yet. Doesn't affect receiving stock or item entry." />
          <Select value={details.paymentStatus} onValueChange={(value) => onChange({ paymentStatus: value as PaymentStatus, paymentChosen: true })}>
            <SelectTrigger id="po-payment" className="w-full">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {PAYMENT_STATUS_OPTIONS.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        <div className="grid gap-1.5">
          <HintLabel label="Due Date (Optional)" hint="When payment is due to the vendor, not when the items are expected to arrive." />
          <DatePickerInput aria-label="Due Date (Optional)" value={details.dueDate} onChange={(dueDate) => onChange({ dueDate })} disablePast fromYear={thisYear} toYear={thisYear + 3} />
        </div>
      </div>
      {details.paymentStatus === "partial" && (
        <div className="grid gap-1.5">
          <Label htmlFor="po-amount-paid">Amount Paid (Initial Payment)</Label>
          <Input
            id="po-amount-paid"
            type="number"
            min={0}
            max={total > 0 ? total : undefined}
            inputMode="decimal"
            value={details.amountPaid}
            onChange={(event) => onChange({ amountPaid: event.target.value })}
          />
          <p className="text-xs text-muted-foreground">
            {total > 0 ? `Max ${format(total)} — the order total.` : "The order total comes from the items you add next; anything above it is capped when you save."}
          </p>
          {over && <p className="text-xs font-medium text-amber-700 dark:text-amber-400">{`Above the order total — this will be capped at ${format(total)} when you save.`}</p>}
        </div>
      )}
      <div className="grid gap-1.5">
        <Label htmlFor="po-notes">Internal Notes</Label>
        <Textarea id="po-notes" placeholder="Ref. # or special instructions" value={details.notes} onChange={(event) => onChange({ notes: event.target.value })} />
      </div>
    </div>
  );
}

const PAYMENT_CHIPS: Record<PaymentStatus, string> = { unpaid: "Unpaid", partial: "Partial payment", paid: "Fully paid" };

function Chip({ children }: { children: ReactNode }) {
  return <span className="rounded-full border px-2 py-0.5 text-xs">{children}</span>;
}

export function PODetailsSummaryBar({
  details,
  suppliers,
  showType,
  showPayment,
  onEdit,
}: {
  details: OrderDetails;
  suppliers: readonly { id: string; name: string }[];
  showType: boolean;
  showPayment: boolean;
  onEdit: () => void;
}) {
  const format = useFormatCurrency();
  const name = details.vendorId === SELF_PURCHASE_VENDOR_ID || details.vendorId ? vendorName(details.vendorId, suppliers) || "No vendor selected" : "No vendor selected";
  const paid = Number(details.amountPaid);
  return (
    <div className="flex flex-wrap items-center gap-2 rounded-md border p-3" data-slot="po-details-summary">
      <span className="text-xs text-muted-foreground">Vendor</span>
      {showType && <Chip>{details.type === "immediate" ? "Immediate Purchase" : "Purchase Order"}</Chip>}
      <span className="font-medium">{name}</span>
      {showPayment && <Chip>{PAYMENT_CHIPS[details.paymentStatus]}</Chip>}
      {showPayment && details.paymentStatus === "partial" && paid > 0 && <Chip>{`Paid ${format(paid)}`}</Chip>}
      {showPayment && details.dueDate && <Chip>{`Due ${formatDateToDDMMYYYY(details.dueDate)}`}</Chip>}
      <Button type="button" variant="ghost" size="icon" className="ml-auto size-8" aria-label="Edit order details" onClick={onEdit}>
        <PencilIcon />
      </Button>
    </div>
  );
}

export function PODetailsDialog({ open, onOpenChange, ...fields }: PODetailsFieldsProps & { open: boolean; onOpenChange: (open: boolean) => void }) {
  return (
    <ResponsiveModal
      open={open}
      onOpenChange={onOpenChange}
      title="Order Details"
      description="Vendor, payment terms, and other order-level details."
      footer={
        <Button type="button" onClick={() => onOpenChange(false)}>
          Done
        </Button>
      }
    >
      <PODetailsFields {...fields} poTypeLocked />
    </ResponsiveModal>
  );
}
