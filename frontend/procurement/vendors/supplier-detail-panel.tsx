"use client";

/** One supplier's side panel: contact, rating, what is owed, its order figures and the actions the user may take. */
import { MailIcon, PencilIcon, PhoneIcon, PlusIcon, Trash2Icon, XIcon } from "lucide-react";
import Link from "next/link";
import { useState } from "react";
import { toast } from "sonner";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Badge, Button, ConfirmDialog, ResponsiveDetailPanel } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { useDeleteSupplierMutation } from "../use-supplier-queries";
import { clampRating, ratingStars, type SupplierView } from "./supplier-view";

export function SupplierInitial({ name }: { name: string }) {
  return (
    <span aria-hidden className="flex size-9 shrink-0 items-center justify-center rounded-full bg-primary/10 font-semibold text-primary">
      {(name.trim()[0] ?? "?").toUpperCase()}
    </span>
  );
}

export function SupplierStars({ rating }: { rating: number }) {
  return (
    <span className="text-amber-700 dark:text-amber-400" role="img" aria-label={`Rated ${clampRating(rating)} out of 5`}>
      {ratingStars(rating)}
    </span>
  );
}

export interface SupplierDetailPanelProps {
  supplier: SupplierView | null;
  onClose: () => void;
  onEdit: (supplier: SupplierView) => void;
}

export function SupplierDetailPanel({ supplier, onClose, onEdit }: SupplierDetailPanelProps) {
  return (
    <ResponsiveDetailPanel open={supplier !== null} onOpenChange={(open) => !open && onClose()} title={supplier?.name ?? "Supplier"}>
      {supplier && <SupplierDetails supplier={supplier} onClose={onClose} onEdit={onEdit} />}
    </ResponsiveDetailPanel>
  );
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div className="grid gap-0.5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="font-medium">{value}</dd>
    </div>
  );
}

function SupplierDetails({ supplier, onClose, onEdit }: { supplier: SupplierView; onClose: () => void; onEdit: (supplier: SupplierView) => void }) {
  const format = useFormatCurrency();
  const canManage = useHasPermission("manage_suppliers");
  const canDelete = useHasPermission("delete_suppliers");
  const remove = useDeleteSupplierMutation();
  const [asking, setAsking] = useState(false);

  const confirmDelete = async () => {
    try {
      await remove.mutateAsync(supplier.id);
      toast.success("Supplier deleted");
      setAsking(false);
      onClose();
    } catch (error) {
      toast.error(error instanceof Error && error.message ? error.message : "Failed to delete supplier");
    }
  };

  const deleteText =
    `Are you sure you want to delete ${supplier.name}? They will be removed from the supplier directory.` +
    (supplier.totalOrders > 0 ? " Their past purchase orders stay on record." : "") +
    " If you only want to stop ordering from them, set them to Inactive under Edit Details instead. This can't be undone from here.";

  return (
    <div className="grid gap-5 overflow-y-auto p-4 md:p-6" data-slot="supplier-detail-panel">
      <header className="flex items-start gap-3">
        <SupplierInitial name={supplier.name} />
        <div className="grid min-w-0 flex-1 gap-1">
          <h2 className="text-lg font-semibold">{supplier.name}</h2>
          {supplier.contactPerson && <p className="text-sm text-muted-foreground">{supplier.contactPerson}</p>}
          <div className="flex flex-wrap items-center gap-2 text-sm">
            <Badge variant={supplier.status === "active" ? "default" : "outline"}>{supplier.status === "active" ? "Active" : "Inactive"}</Badge>
            <SupplierStars rating={supplier.rating} />
            <span>{clampRating(supplier.rating).toFixed(1)}</span>
          </div>
        </div>
        <Button type="button" variant="ghost" size="icon" aria-label="Close supplier details" onClick={onClose}>
          <XIcon />
        </Button>
      </header>
      {supplier.hasDebt && (
        <section className="grid gap-2 rounded-md border border-amber-600/40 bg-amber-50 p-3 dark:bg-amber-950/30" data-slot="supplier-debt">
          <div>
            <p className="font-semibold">Outstanding Debt</p>
            <p className="text-sm text-muted-foreground">From unpaid purchase orders</p>
          </div>
          <p className="text-xl font-semibold tabular-nums">{format(supplier.debtAmount)}</p>
          <Button type="button" size="sm" variant="outline" className="w-fit" disabled aria-describedby="record-payment-hint">
            Record Payment
          </Button>
          <p id="record-payment-hint" className="text-xs text-muted-foreground">
            Supplier payments can&apos;t be recorded on this device yet.
          </p>
        </section>
      )}
      <dl className="grid grid-cols-2 gap-4 text-sm">
        <div className="grid gap-0.5">
          <dt className="flex items-center gap-1 text-xs text-muted-foreground">
            <MailIcon className="size-3" aria-hidden />
            Email
          </dt>
          <dd className="font-medium break-all">{supplier.email || "N/A"}</dd>
        </div>
        <div className="grid gap-0.5">
          <dt className="flex items-center gap-1 text-xs text-muted-foreground">
            <PhoneIcon className="size-3" aria-hidden />
            Phone
          </dt>
          <dd className="font-medium">{supplier.phone || "N/A"}</dd>
        </div>
        <Figure label="Total Orders" value={String(supplier.totalOrders)} />
        <Figure label="Total Value" value={format(supplier.totalValue)} />
        <Figure label="Last Order" value={supplier.lastOrderDate ? formatDateToDDMMYYYY(supplier.lastOrderDate) : "-"} />
      </dl>
      <div className="grid gap-2 sm:grid-cols-2">
        {canManage && (
          <Button type="button" variant="outline" onClick={() => onEdit(supplier)}>
            <PencilIcon />
            Edit Details
          </Button>
        )}
        {canDelete && (
          <Button type="button" variant="destructive" onClick={() => setAsking(true)}>
            <Trash2Icon />
            Delete Supplier
          </Button>
        )}
        <Button asChild>
          <Link href={`/procurement/new?supplierId=${encodeURIComponent(supplier.id)}`}>
            <PlusIcon />
            New Order
          </Link>
        </Button>
      </div>
      {supplier.hasDebt ? (
        <ConfirmDialog
          open={asking}
          onOpenChange={setAsking}
          title="Can't Delete Supplier"
          description={`You still owe ${supplier.name} ${format(supplier.debtAmount)} across unpaid purchase orders. Settle or write off the balance before deleting them - deleting them anyway would erase what you owe from your reports while the orders stay on the books.`}
          hideCancel
          confirmLabel="OK"
          variant="default"
          onConfirm={() => setAsking(false)}
        />
      ) : (
        <ConfirmDialog
          open={asking}
          onOpenChange={setAsking}
          title="Delete Supplier"
          description={deleteText}
          confirmLabel="Delete Supplier"
          onConfirm={confirmDelete}
        />
      )}
    </div>
  );
}
