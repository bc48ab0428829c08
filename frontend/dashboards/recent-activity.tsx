"use client";

/** The last five things that happened, each opening its record. */
import { useQuery } from "@tanstack/react-query";
import {
  ArrowLeftRightIcon,
  ClipboardListIcon,
  PackagePlusIcon,
  PillIcon,
  ReceiptIcon,
  RotateCcwIcon,
  ShoppingCartIcon,
  WalletIcon,
  type LucideIcon,
} from "lucide-react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { useState, type KeyboardEvent, type ReactNode } from "react";
import { formatDateSafe, formatDateTime, toUtcInstant } from "@/foundation/format/dates";
import { cn } from "@/foundation/format/cn";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import { Badge, Card, CardContent, CardHeader, CardTitle, ResponsiveModal } from "@/foundation/ui";
import { translate, storeTypeOf, useStore } from "@/identity";
import { isUppercaseDisplay } from "@/identity/store/display-case";
import { TransactionDetailsDialog, type DetailSale } from "@/pos/transaction-details-dialog";
import { purchaseOrderNumber } from "@/procurement/purchase-order-number";
import { getPurchaseOrderItemsForDetail } from "@/procurement/purchase-order-reads";
import { getProductBasicInfo } from "@/catalog";
import { getPrescriptionItems } from "@/customers";
import { getTypeLabel, resolveMovementDisplayType, type MovementLike } from "@/stock";
import { activityLine, type ActivityKind } from "./activity-lines";
import type { ActivityRow } from "./overview-data";

const SHOWN = 5;

const ICONS: Record<ActivityKind, { icon: LucideIcon; tone: string }> = {
  sale: { icon: ShoppingCartIcon, tone: "bg-emerald-600/15 text-emerald-700 dark:text-emerald-400" },
  prescription_sale: { icon: PillIcon, tone: "bg-teal-600/15 text-teal-700 dark:text-teal-400" },
  stock_movement: { icon: ArrowLeftRightIcon, tone: "bg-amber-600/15 text-amber-700 dark:text-amber-400" },
  return: { icon: RotateCcwIcon, tone: "bg-purple-600/15 text-purple-700 dark:text-purple-400" },
  purchase_order: { icon: ClipboardListIcon, tone: "bg-blue-600/15 text-blue-700 dark:text-blue-400" },
  expense: { icon: WalletIcon, tone: "bg-red-600/15 text-red-700 dark:text-red-400" },
  prescription: { icon: ReceiptIcon, tone: "bg-sky-600/15 text-sky-700 dark:text-sky-400" },
  product: { icon: PackagePlusIcon, tone: "bg-indigo-600/15 text-indigo-700 dark:text-indigo-400" },
};

const text = (value: unknown) => (value === null || value === undefined ? "" : String(value));

function SaleBadges({ row }: { row: ActivityRow }) {
  const badges: string[] = [];
  if (Number(row.is_reseller_sale) === 1) badges.push(row.markup_type === "store" ? "Store Markup" : "Reseller");
  if (Number(row.stock_originally_owed) > 0) badges.push("Stock owed");
  if (Number(row.price_markup_total) > 0) badges.push("Price raised");
  else if (Number(row.price_cut_total) > 0) badges.push("Price cut");
  return (
    <>
      {badges.map((badge) => (
        <Badge key={badge} variant="outline" className="text-[10px]">
          {badge}
        </Badge>
      ))}
    </>
  );
}

export function RecentActivity({ activities }: { activities: readonly ActivityRow[] }) {
  const router = useRouter();
  const format = useFormatCurrency();
  const { storeProfile } = useStore();
  const productWord = translate(storeTypeOf(storeProfile?.store_type), "product");
  const uppercase = isUppercaseDisplay(storeProfile?.uppercase_display_enabled);
  const [open, setOpen] = useState<ActivityRow | null>(null);

  const openRow = (row: ActivityRow) => {
    if (row.activity_type === "product") router.push(`/inventory/catalog?productId=${encodeURIComponent(row.id)}`);
    else if (row.activity_type !== "return") setOpen(row);
  };
  const onKey = (row: ActivityRow) => (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      openRow(row);
    }
  };

  return (
    <Card>
      <CardHeader className="flex flex-row items-center justify-between">
        <CardTitle>
          <h2>Recent Activity</h2>
        </CardTitle>
        <Link href="/reports" className="text-sm font-medium text-primary underline-offset-4 hover:underline">
          View All
        </Link>
      </CardHeader>
      <CardContent>
        {activities.length === 0 ? (
          <div className="py-6 text-center">
            <p className="font-medium">No recent activity</p>
            <p className="text-sm text-muted-foreground">Activities will appear here as they happen.</p>
          </div>
        ) : (
          <ul className="grid gap-1" data-slot="recent-activity">
            {activities.slice(0, SHOWN).map((row) => {
              const line = activityLine(row, productWord, uppercase);
              const { icon: Icon, tone } = ICONS[line.kind];
              const opens = row.activity_type !== "return";
              return (
                <li key={`${row.activity_type}-${row.id}`}>
                  <div
                    role={opens ? "button" : undefined}
                    tabIndex={opens ? 0 : undefined}
                    onClick={opens ? () => openRow(row) : undefined}
                    onKeyDown={opens ? onKey(row) : undefined}
                    className={cn("flex items-center gap-3 rounded-md p-2", opens && "cursor-pointer hover:bg-muted")}
                  >
                    <span aria-hidden className={cn("flex size-8 shrink-0 items-center justify-center rounded-full", tone)}>
                      <Icon className="size-4" />
                    </span>
                    <span className="grid min-w-0 flex-1">
                      <span className="flex flex-wrap items-center gap-1 text-sm font-medium">
                        {line.title}
                        {row.activity_type === "sale" ? <SaleBadges row={row} /> : null}
                      </span>
                      <span className="truncate text-xs text-muted-foreground">{line.detail}</span>
                    </span>
                    <span className="grid justify-items-end text-sm">
                      {line.amount === null ? null : <span className="font-medium">{Number.isFinite(line.amount) ? format(line.amount) : "N/A"}</span>}
                      <span className="text-xs text-muted-foreground">{formatDateSafe(line.time, "HH:mm", "")}</span>
                    </span>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </CardContent>
      <TransactionDetailsDialog sale={open?.activity_type === "sale" ? (open as unknown as DetailSale) : null} onClose={() => setOpen(null)} />
      <ActivityDetailDialog row={open && open.activity_type !== "sale" ? open : null} onClose={() => setOpen(null)} />
    </Card>
  );
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="grid gap-0.5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-sm">{children}</dd>
    </div>
  );
}

const STATUS_TONES: Record<string, string> = {
  pending: "text-amber-700 dark:text-amber-400",
  partially_received: "text-amber-700 dark:text-amber-400",
  received: "text-green-700 dark:text-green-400",
  cancelled: "text-red-700 dark:text-red-400",
  processing: "text-blue-700 dark:text-blue-400",
  dispensed: "text-green-700 dark:text-green-400",
  completed: "text-green-700 dark:text-green-400",
};

function Status({ value, fallback = "" }: { value: unknown; fallback?: string }) {
  const status = text(value) || fallback.toLowerCase();
  return <span className={cn("font-medium capitalize", STATUS_TONES[status])}>{(text(value) || fallback).replaceAll("_", " ")}</span>;
}

function ItemsSection<T>({ title, load, render, failed, empty }: { title: (n: number) => string; load: { data?: T[]; isLoading: boolean; isError: boolean }; render: (item: T) => ReactNode; failed: string; empty: string }) {
  const items = load.data ?? [];
  return (
    <section className="grid gap-2">
      <h3 className="text-sm font-semibold">{title(items.length)}</h3>
      {load.isLoading ? <p className="text-sm text-muted-foreground">Loading...</p> : null}
      {load.isError ? <p className="text-sm text-destructive-foreground">{failed}</p> : null}
      {!load.isLoading && !load.isError && items.length === 0 ? <p className="text-sm text-muted-foreground">{empty}</p> : null}
      <ul className="grid gap-1">{items.map(render)}</ul>
    </section>
  );
}

function ExpenseDetail({ row }: { row: ActivityRow }) {
  const format = useFormatCurrency();
  return (
    <dl className="grid gap-3">
      <Field label="Category">{text(row.category)}</Field>
      <Field label="Date">{formatDateTime(text(row.date) || text(row.created_at))}</Field>
      <Field label="Amount">-{format(Number(row.amount) || 0)}</Field>
      <Field label="Payment method">{text(row.payment_method) || "N/A"}</Field>
      {row.reference_number ? <Field label="Reference number">{text(row.reference_number)}</Field> : null}
      {row.vendor_name ? <Field label="Vendor name">{text(row.vendor_name)}</Field> : null}
      {row.recorder_name ? <Field label="Recorded by">{text(row.recorder_name)}</Field> : null}
      <Field label="Description">{text(row.description) || "No description provided."}</Field>
    </dl>
  );
}

function PurchaseOrderDetail({ row }: { row: ActivityRow }) {
  const format = useFormatCurrency();
  const items = useQuery({ ...queryKeys.purchaseOrders.detailItems(row.id), queryFn: () => getPurchaseOrderItemsForDetail(row.id) });
  return (
    <div className="grid gap-4">
      <dl className="grid gap-3">
        <Field label="Order">{purchaseOrderNumber({ id: row.id, order_number: text(row.order_number) })}</Field>
        <Field label="Date">{formatDateTime(text(row.order_date) || text(row.created_at))}</Field>
        <Field label="Status">
          <Status value={row.status} />
        </Field>
        <Field label="Total">{format(Number(row.total_amount) || 0)}</Field>
        <Field label="Expected delivery">{text(row.due_date) || "N/A"}</Field>
        {row.orderer_name ? <Field label="Ordered by">{text(row.orderer_name)}</Field> : null}
        {row.notes ? <Field label="Notes">{text(row.notes)}</Field> : null}
      </dl>
      <ItemsSection
        title={(n) => `Items (${n})`}
        load={items}
        failed="Failed to load items."
        empty="No items found."
        render={(item) => (
          <li key={item.id} className="flex justify-between gap-2 text-sm">
            <span>
              {text(item.product_name)} · {item.quantity} × {format(Number(item.unit_price) || 0)}
            </span>
            <span className="font-medium">{format(Number(item.total_price) || 0)}</span>
          </li>
        )}
      />
    </div>
  );
}

function PrescriptionDetail({ row }: { row: ActivityRow }) {
  const format = useFormatCurrency();
  const items = useQuery({ ...queryKeys.prescriptions.detailItems(row.id), queryFn: () => getPrescriptionItems(row.id) });
  return (
    <div className="grid gap-4">
      <dl className="grid gap-3">
        <Field label="Patient">{text(row.patient_name) || "Unknown patient"}</Field>
        <Field label="Number">{text(row.prescription_number)}</Field>
        <Field label="Date">{formatDateTime(text(row.issued_at) || text(row.created_at))}</Field>
        <Field label="Status">
          <Status value={row.status} fallback="Pending" />
        </Field>
        <Field label="Total cost">{format(Number(row.total_cost) || 0)}</Field>
        <Field label="Phone">{text(row.patient_phone) || "N/A"}</Field>
        <Field label="Age">{text(row.patient_age) || "N/A"}</Field>
        <Field label="Doctor">{text(row.doctor_name) || "N/A"}</Field>
        {row.creator_name ? <Field label="Created by">{text(row.creator_name)}</Field> : null}
        {row.notes ? <Field label="Notes">{text(row.notes)}</Field> : null}
      </dl>
      <ItemsSection
        title={(n) => `Medications (${n})`}
        load={items}
        failed="Failed to load medications."
        empty="No medications found."
        render={(item) => (
          <li key={item.id} className="grid gap-0.5 rounded-md border p-2 text-sm">
            <span className="font-medium">
              {[item.product_name, item.strength, item.dosage].filter(Boolean).join(" · ")}
            </span>
            <span className="text-muted-foreground">
              Qty: {item.quantity ?? 0} · {format(Number(item.cost) || 0)}
              {Number(item.refills_authorized) > 0 ? ` · ${item.refills_authorized} refills` : ""}
            </span>
            {item.instructions ? <span className="italic">&quot;{item.instructions}&quot;</span> : null}
          </li>
        )}
      />
    </div>
  );
}

function MovementDetail({ row }: { row: ActivityRow }) {
  const format = useFormatCurrency();
  const product = useQuery({ ...queryKeys.products.basicInfo(text(row.product_id)), queryFn: () => getProductBasicInfo(text(row.product_id)) });
  const quantity = Number(row.quantity) || 0;
  const stamp = text(row.created_at) || text(row.movement_date);
  const productText = product.isLoading
    ? "Loading..."
    : product.isError || !product.data
      ? "Failed to load product"
      : `${product.data.name}${product.data.dosage_form ? ` (${product.data.dosage_form})` : ""}`;
  return (
    <dl className="grid gap-3">
      <Field label="Product">{productText}</Field>
      <Field label="Date">{stamp ? formatDateTime(toUtcInstant(stamp)) : "N/A"}</Field>
      <Field label="Type">{getTypeLabel(resolveMovementDisplayType(row as MovementLike))}</Field>
      <Field label="Quantity">
        <span className={quantity > 0 ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400"}>
          {quantity > 0 ? `+${quantity}` : `-${Math.abs(quantity)}`}
        </span>
      </Field>
      {Number(row.total_cost) > 0 ? <Field label="Total value">{format(Number(row.total_cost))}</Field> : null}
      {row.reference_id ? <Field label="Reference">{text(row.reference_id)}</Field> : null}
      {row.performer_name ? <Field label="Performed by">{text(row.performer_name)}</Field> : null}
      <Field label="Reason / notes">{text(row.reason) || "No additional notes provided."}</Field>
    </dl>
  );
}

const TITLES: Partial<Record<ActivityRow["activity_type"], string>> = {
  expense: "Expense detail",
  purchase_order: "Purchase order detail",
  prescription: "Prescription detail",
  stock_movement: "Movement detail",
};

function ActivityDetailDialog({ row, onClose }: { row: ActivityRow | null; onClose: () => void }) {
  const body =
    row?.activity_type === "expense" ? (
      <ExpenseDetail row={row} />
    ) : row?.activity_type === "purchase_order" ? (
      <PurchaseOrderDetail row={row} />
    ) : row?.activity_type === "prescription" ? (
      <PrescriptionDetail row={row} />
    ) : row?.activity_type === "stock_movement" ? (
      <MovementDetail row={row} />
    ) : null;
  return (
    <ResponsiveModal open={row !== null} onOpenChange={(next) => !next && onClose()} title={row ? (TITLES[row.activity_type] ?? "") : ""}>
      {body}
    </ResponsiveModal>
  );
}
