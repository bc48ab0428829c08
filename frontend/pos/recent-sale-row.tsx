"use client";

/** One sale of the history list: number, customer, tags, time, count, method, total and badges. */
import { BanknoteIcon, CreditCardIcon, LandmarkIcon, ReceiptIcon, Undo2Icon } from "lucide-react";
import { cn } from "@/foundation/format/cn";
import { formatDateSafe } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Badge, Button } from "@/foundation/ui";
import { PriceAdjustmentBadge } from "./price-adjustment";
import { saleOwedStatus, saleStatusLabel } from "./recent-sales-view";
import type { RecentSale } from "./sale-reads";

const METHOD_ICONS = {
  cash: { icon: BanknoteIcon, tone: "bg-emerald-100 text-emerald-800 dark:bg-emerald-950 dark:text-emerald-300" },
  card: { icon: CreditCardIcon, tone: "bg-blue-100 text-blue-800 dark:bg-blue-950 dark:text-blue-300" },
  transfer: { icon: LandmarkIcon, tone: "bg-violet-100 text-violet-800 dark:bg-violet-950 dark:text-violet-300" },
  other: { icon: ReceiptIcon, tone: "bg-muted text-muted-foreground" },
} as const;

const OWED_LABELS = { open: "Stock owed · Open", partial: "Stock owed · Partial", settled: "Stock owed · Settled" } as const;

export interface RecentSaleRowProps {
  sale: RecentSale;
  onOpen(sale: RecentSale): void;
  /** Given for a user with `void_refund_sales`: the row offers "Return". */
  onReturn?: (sale: RecentSale) => void;
}

export function RecentSaleRow({ sale, onOpen, onReturn }: RecentSaleRowProps) {
  const format = useFormatCurrency();
  const method = (sale.payment_method ?? "").toLowerCase();
  const { icon: Icon, tone } = METHOD_ICONS[method as keyof typeof METHOD_ICONS] ?? METHOD_ICONS.other;
  const count = Number(sale.item_count) || 0;
  const time = formatDateSafe(sale.created_at ?? sale.transaction_date, "h:mm a", "");
  const owed = saleOwedStatus(sale);
  const reseller = Number(sale.is_reseller_sale) === 1;
  const open = () => onOpen(sale);

  // The whole row opens the sale on a click; the keyboard and assistive technology reach it
  // through the row's own button, which leaves "Return" a separate control beside it.
  return (
    <div
      data-slot="recent-sale-row"
      onClick={open}
      className="group flex h-[76px] cursor-pointer items-center gap-3 rounded-lg border bg-card px-3 hover:bg-accent/50 has-[button[data-slot=recent-sale-open]:focus-visible]:ring-[3px] has-[button[data-slot=recent-sale-open]:focus-visible]:ring-ring/50"
    >
      <span className={cn("flex size-9 shrink-0 items-center justify-center rounded-full", tone)}>
        <Icon className="size-4" aria-hidden="true" />
      </span>
      <button
        type="button"
        data-slot="recent-sale-open"
        onClick={(event) => {
          event.stopPropagation();
          open();
        }}
        className="min-w-0 flex-1 text-left outline-none"
      >
        <span className="flex flex-wrap items-center gap-1.5">
          <span className="truncate font-medium">{`Sale #${sale.transaction_number} · ${sale.customer_name || "Walk-in"}`}</span>
          {sale.prescription_id ? <Badge variant="secondary">Rx</Badge> : null}
          {reseller ? <Badge variant="outline">{sale.markup_type === "store" ? "Store Markup" : "Reseller"}</Badge> : null}
          <PriceAdjustmentBadge markup={sale.price_markup_total} cut={sale.price_cut_total} />
        </span>
        <span className="block truncate text-xs text-muted-foreground">
          {`${time ? `${time} · ` : ""}${count} item${count === 1 ? "" : "s"} · ${sale.payment_method || "Unknown"}`}
        </span>
      </button>
      <div className="flex shrink-0 items-center gap-2">
        {onReturn ? (
          <Button
            type="button"
            size="sm"
            variant="outline"
            className="opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 focus-visible:opacity-100"
            onClick={(event) => {
              event.stopPropagation();
              onReturn(sale);
            }}
          >
            <Undo2Icon aria-hidden="true" />
            Return
          </Button>
        ) : null}
        <div className="grid justify-items-end gap-1">
          <span className="font-semibold">{format(Number(sale.total_amount) || 0)}</span>
          <div className="flex gap-1">
            {owed !== "none" ? <Badge variant="outline">{OWED_LABELS[owed]}</Badge> : null}
            <Badge variant="secondary">{saleStatusLabel(sale.payment_status)}</Badge>
          </div>
        </div>
      </div>
    </div>
  );
}
