"use client";

/** The selected customer's profile: balance and payment, details, edit, history and delete. */
import { HistoryIcon, PencilIcon, Trash2Icon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { formatDateSafe } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Button, ConfirmDialog, ResponsiveDetailPanel } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import type { LoyaltyTier } from "../loyalty";
import { RecordPaymentModal } from "../record-payment-modal";
import { useDeleteCustomerMutation, useRecordCustomerPaymentMutation } from "../use-customer-queries";
import { EditCustomerDialog } from "./customer-form-dialogs";
import type { CustomerView } from "./customer-view";
import { Initials, TierChip, lastVisitText } from "./customer-chips";

export interface CustomerProfilePanelProps {
  customer: CustomerView | null;
  storeTiers: readonly LoyaltyTier[];
  onClose: () => void;
  onViewHistory: (customerId: string, name: string) => void;
}

export function CustomerProfilePanel({ customer, storeTiers, onClose, onViewHistory }: CustomerProfilePanelProps) {
  const format = useFormatCurrency();
  const seesBalances = useHasPermission("view_customer_balances");
  const canManage = useHasPermission("manage_customers");
  const canDelete = useHasPermission("delete_customers");
  const deleteCustomer = useDeleteCustomerMutation();
  const recordPayment = useRecordCustomerPaymentMutation();
  const [editing, setEditing] = useState<CustomerView | null>(null);
  const [paying, setPaying] = useState(false);
  const [deleting, setDeleting] = useState<CustomerView | null>(null);

  const owes = customer !== null && customer.outstanding_balance > 0;
  const detail = (label: string, value: string) => (
    <div className="grid gap-0.5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className="text-sm">{value}</dd>
    </div>
  );

  const remove = async () => {
    if (!deleting) return;
    try {
      await deleteCustomer.mutateAsync(deleting.id);
      toast.success("Customer deleted");
      if (customer?.id === deleting.id) onClose();
      setDeleting(null);
    } catch (error) {
      console.error("Failed to delete customer", error);
      toast.error("Failed to delete customer");
      throw error;
    }
  };

  return (
    <>
      <ResponsiveDetailPanel open={customer !== null} onOpenChange={(open) => !open && onClose()} title={customer ? `${customer.name} profile` : "Customer profile"}>
        {customer ? (
          <div className="grid gap-4 overflow-y-auto p-4" data-slot="customer-profile">
            <div className="flex items-start gap-3">
              <Initials name={customer.name} />
              <div className="grid min-w-0 flex-1 gap-1">
                <h2 className="truncate text-lg font-semibold">{customer.name}</h2>
                <p className="truncate text-sm text-muted-foreground">{customer.email || "No email provided"}</p>
                <div>
                  <TierChip tier={customer.tier} storeTiers={storeTiers} />
                </div>
              </div>
              {canDelete ? (
                <Button type="button" variant="ghost" size="icon" aria-label={`Delete ${customer.name}`} onClick={() => setDeleting(customer)}>
                  <Trash2Icon />
                </Button>
              ) : null}
            </div>
            {seesBalances && owes ? (
              <div className="flex items-center justify-between gap-3 rounded-md border border-amber-500/60 bg-amber-500/10 p-3">
                <div className="grid">
                  <span className="text-xs text-muted-foreground">Outstanding balance</span>
                  <span className="font-semibold">{format(customer.outstanding_balance)}</span>
                </div>
                <Button type="button" size="sm" onClick={() => setPaying(true)}>
                  Record Payment
                </Button>
              </div>
            ) : null}
            <dl className="grid grid-cols-2 gap-3">
              {detail("Phone", customer.phone || "Not provided")}
              {detail("Address", customer.address || "Not provided")}
              {detail("Date of Birth", customer.birthday ? formatDateSafe(customer.birthday, "dd/MM/yyyy", customer.birthday) : "Not provided")}
              {detail("Joined", formatDateSafe(customer.joinDate, "dd/MM/yyyy", customer.joinDate))}
              {detail("Total Spent", format(customer.totalSpent))}
              {detail("Visits", String(customer.visitCount))}
              {detail("Loyalty Points", `${customer.points.toLocaleString()} pts`)}
              {detail("Last Visit", lastVisitText(customer.lastVisit))}
            </dl>
            <div className="flex flex-wrap gap-2">
              {canManage ? (
                <Button type="button" variant="outline" onClick={() => setEditing(customer)}>
                  <PencilIcon aria-hidden />
                  Edit Profile
                </Button>
              ) : null}
              <Button type="button" variant="outline" onClick={() => onViewHistory(customer.id, customer.name)}>
                <HistoryIcon aria-hidden />
                View History
              </Button>
            </div>
          </div>
        ) : null}
      </ResponsiveDetailPanel>
      <EditCustomerDialog customer={editing} onClose={() => setEditing(null)} />
      <RecordPaymentModal
        open={paying && customer !== null}
        onClose={() => setPaying(false)}
        customer={customer ? { id: customer.id, name: customer.name, outstanding_balance: customer.outstanding_balance } : null}
        onSubmit={async (amount, paymentMethod, notes) => {
          if (!customer) return;
          try {
            await recordPayment.mutateAsync({ customerId: customer.id, amount, paymentMethod, notes });
            toast.success("Payment recorded successfully");
            setPaying(false);
          } catch (error) {
            console.error("Failed to record payment", error);
            toast.error("Failed to record payment");
          }
        }}
      />
      {deleting && deleting.outstanding_balance > 0 ? (
        <ConfirmDialog
          open
          onOpenChange={(open) => !open && setDeleting(null)}
          title="Can't Delete Customer"
          description={`${deleting.name} has an outstanding balance of ${format(deleting.outstanding_balance)}. Settle or write off their balance before deleting - deleting them anyway would erase what they owe from your reports while the sale stays on the books.`}
          confirmLabel="OK"
          hideCancel
          variant="default"
          onConfirm={() => setDeleting(null)}
        />
      ) : (
        <ConfirmDialog
          open={deleting !== null}
          onOpenChange={(open) => !open && setDeleting(null)}
          title="Delete Customer"
          description={deleting ? `Are you sure you want to delete ${deleting.name}? They will be removed from the customer directory. Their past sales stay on record. This can't be undone from here.` : undefined}
          confirmLabel="Delete Customer"
          onConfirm={remove}
        />
      )}
    </>
  );
}
