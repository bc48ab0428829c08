"use client";

/**
 * Who the sale is for: a chip with the selected customer (or the walk-in customer), and the
 * "Select customer" dialog with its search, the walk-in row, the customer rows and, for users who
 * may manage customers, a small form that adds a customer and selects them.
 */
import { Check, Plus, UserRound, X } from "lucide-react";
import { useMemo, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { createCustomer, type CustomerPickerRow } from "@/customers";
import { cn } from "@/foundation/format/cn";
import {
  Badge,
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  SearchInput,
} from "@/foundation/ui";

export type PosCustomer = Pick<CustomerPickerRow, "id" | "first_name" | "last_name" | "phone" | "loyalty_points" | "outstanding_balance">;

export const CUSTOMER_CREATED_MESSAGE = "Customer created successfully";
export const CUSTOMER_CREATE_FAILED_MESSAGE = "Failed to create customer";
export const FIRST_NAME_REQUIRED_MESSAGE = "First name is required";

/** The first letters of the first and last name, upper-cased; "C" when both are empty. */
export function customerInitials(customer: Pick<PosCustomer, "first_name" | "last_name">): string {
  const initials = `${(customer.first_name ?? "").trim().charAt(0)}${(customer.last_name ?? "").trim().charAt(0)}`.toUpperCase();
  return initials || "C";
}

export function customerFullName(customer: Pick<PosCustomer, "first_name" | "last_name">): string {
  return `${customer.first_name ?? ""} ${customer.last_name ?? ""}`.trim();
}

/** Customers whose "first last" or phone contain the search, letter case ignored. */
export function filterCustomers<T extends Pick<PosCustomer, "first_name" | "last_name" | "phone">>(customers: readonly T[], search: string): T[] {
  const needle = search.toLowerCase();
  if (needle === "") return [...customers];
  return customers.filter(
    (customer) =>
      `${customer.first_name ?? ""} ${customer.last_name ?? ""}`.toLowerCase().includes(needle) ||
      (customer.phone ?? "").toLowerCase().includes(needle),
  );
}

const points = (customer: PosCustomer) => Number(customer.loyalty_points ?? 0) || 0;

function Initials({ text, muted }: { text: string; muted?: boolean }) {
  return (
    <span
      aria-hidden="true"
      className={cn(
        "flex size-9 shrink-0 items-center justify-center rounded-full text-xs font-semibold",
        muted ? "bg-muted text-muted-foreground" : "bg-primary text-primary-foreground",
      )}
    >
      {text}
    </span>
  );
}

export interface CustomerPickerProps {
  customers: readonly PosCustomer[];
  loading: boolean;
  selected: PosCustomer | null;
  onSelect(customer: PosCustomer | null): void;
  canManageCustomers: boolean;
  lineCount: number;
  /** The "Current sale" heading, on wider screens. */
  showHeading: boolean;
}

export function CustomerPicker({ customers, loading, selected, onSelect, canManageCustomers, lineCount, showHeading }: CustomerPickerProps) {
  const [open, setOpen] = useState(false);
  return (
    <div data-slot="customer-picker" className="grid gap-2">
      {showHeading && (
        <div className="flex items-baseline justify-between">
          <h2 className="text-sm font-semibold">Current sale</h2>
          <span className="text-xs text-muted-foreground">{lineCount} items</span>
        </div>
      )}
      <div className="flex items-center gap-2 rounded-lg border bg-card p-2">
        <button
          type="button"
          className="flex min-w-0 flex-1 items-center gap-3 rounded-md text-left outline-none focus-visible:ring-2 focus-visible:ring-ring"
          onClick={() => setOpen(true)}
        >
          {selected ? (
            <>
              <Initials text={customerInitials(selected)} />
              <span className="min-w-0">
                <span className="block truncate text-sm">
                  <span className="font-medium">{customerFullName(selected)}</span>
                  <span className="text-muted-foreground">
                    {" · "}
                    {selected.phone || "No phone"}
                  </span>
                </span>
                <span className="block text-xs text-muted-foreground">
                  {"• "}
                  {points(selected)} pts
                </span>
              </span>
            </>
          ) : (
            <>
              <Initials text="WI" muted />
              <span className="block min-w-0 truncate text-sm">
                <span className="font-medium">Walk-in customer</span>
                <span className="text-muted-foreground">{" · "}Tap to search or add</span>
              </span>
            </>
          )}
        </button>
        {selected && (
          <Button
            type="button"
            variant="ghost"
            size="icon"
            className="size-8"
            aria-label={`Clear selected customer ${customerFullName(selected)}`}
            onClick={() => onSelect(null)}
          >
            <X aria-hidden="true" />
          </Button>
        )}
      </div>
      <CustomerSelectDialog
        open={open}
        onOpenChange={setOpen}
        customers={customers}
        loading={loading}
        selected={selected}
        canManageCustomers={canManageCustomers}
        onSelect={(customer) => {
          onSelect(customer);
          setOpen(false);
        }}
      />
    </div>
  );
}

interface CustomerSelectDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  customers: readonly PosCustomer[];
  loading: boolean;
  selected: PosCustomer | null;
  canManageCustomers: boolean;
  onSelect(customer: PosCustomer | null): void;
}

function CustomerSelectDialog({ open, onOpenChange, customers, loading, selected, canManageCustomers, onSelect }: CustomerSelectDialogProps) {
  const [search, setSearch] = useState("");
  const [adding, setAdding] = useState(false);
  const matches = useMemo(() => filterCustomers(customers, search), [customers, search]);

  const changeOpen = (next: boolean) => {
    if (!next) {
      setSearch("");
      setAdding(false);
    }
    onOpenChange(next);
  };

  return (
    <Dialog open={open} onOpenChange={changeOpen}>
      <DialogContent className="flex max-h-[85vh] flex-col gap-3 sm:max-w-md">
        <DialogHeader>
          <DialogTitle>Select customer</DialogTitle>
          <DialogDescription className="sr-only">Choose who this sale is for, or add a new customer.</DialogDescription>
        </DialogHeader>
        <SearchInput value={search} onChange={setSearch} placeholder="Search by name or phone number" />
        {canManageCustomers &&
          (adding ? (
            <NewCustomerForm
              onCancel={() => setAdding(false)}
              onCreated={(customer) => {
                setAdding(false);
                onSelect(customer);
              }}
            />
          ) : (
            <Button type="button" variant="outline" className="justify-start" onClick={() => setAdding(true)}>
              <Plus aria-hidden="true" />
              Add new customer
            </Button>
          ))}
        <h3 className="text-xs font-semibold tracking-wide text-muted-foreground uppercase">
          {search ? "Matching customers" : "All customers"}
        </h3>
        <div className="-mx-1 grid min-h-0 gap-1 overflow-y-auto px-1 pb-1">
          <CustomerRow
            initials="WI"
            muted
            name="Walk-in customer"
            detail="No account needed"
            selected={selected === null}
            tag={selected === null ? "Default" : undefined}
            onChoose={() => onSelect(null)}
          />
          {loading ? (
            <p className="p-2 text-sm text-muted-foreground">Loading customers...</p>
          ) : (
            matches.map((customer) => (
              <CustomerRow
                key={customer.id}
                initials={customerInitials(customer)}
                name={customerFullName(customer)}
                detail={customer.phone || "No phone"}
                points={points(customer)}
                selected={selected?.id === customer.id}
                onChoose={() => onSelect(customer)}
              />
            ))
          )}
        </div>
      </DialogContent>
    </Dialog>
  );
}

interface CustomerRowProps {
  initials: string;
  muted?: boolean;
  name: string;
  detail: string;
  points?: number;
  selected: boolean;
  tag?: string;
  onChoose(): void;
}

function CustomerRow({ initials, muted, name, detail, points, selected, tag, onChoose }: CustomerRowProps) {
  return (
    <button
      type="button"
      aria-pressed={selected}
      className={cn(
        "flex w-full items-center gap-3 rounded-md p-2 text-left hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none",
        selected && "bg-muted",
      )}
      onClick={onChoose}
    >
      <Initials text={initials} muted={muted} />
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm font-medium">{name}</span>
        <span className="block truncate text-xs text-muted-foreground">{detail}</span>
      </span>
      {points !== undefined && <span className="text-xs text-muted-foreground">{points} pts</span>}
      {tag && <Badge variant="secondary">{tag}</Badge>}
      {selected && <Check aria-hidden="true" className="size-4 text-primary" />}
    </button>
  );
}

function NewCustomerForm({ onCancel, onCreated }: { onCancel(): void; onCreated(customer: PosCustomer): void }) {
  const [firstName, setFirstName] = useState("");
  const [lastName, setLastName] = useState("");
  const [phone, setPhone] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    if (firstName.trim() === "") {
      setError(FIRST_NAME_REQUIRED_MESSAGE);
      return;
    }
    setError(null);
    setSaving(true);
    try {
      const row = await createCustomer({ first_name: firstName.trim(), last_name: lastName.trim(), phone: phone.trim() });
      toast.success(CUSTOMER_CREATED_MESSAGE);
      onCreated({
        id: String(row.id),
        first_name: String(row.first_name ?? firstName.trim()),
        last_name: (row.last_name as string | null) ?? null,
        phone: String(row.phone ?? ""),
        loyalty_points: Number(row.loyalty_points ?? 0) || 0,
        outstanding_balance: Number(row.outstanding_balance ?? 0) || 0,
      });
    } catch (failure) {
      console.error("Customer creation failed", failure);
      toast.error(CUSTOMER_CREATE_FAILED_MESSAGE);
    } finally {
      setSaving(false);
    }
  };

  return (
    <form onSubmit={submit} className="grid gap-2 rounded-md border p-3" aria-label="Add new customer">
      <div className="flex items-center gap-2 text-sm font-medium">
        <UserRound aria-hidden="true" className="size-4" />
        Add new customer
      </div>
      <div className="grid grid-cols-2 gap-2">
        <div className="grid gap-1">
          <Label htmlFor="pos-new-customer-first">First name</Label>
          <Input
            id="pos-new-customer-first"
            value={firstName}
            onChange={(event) => setFirstName(event.target.value)}
            aria-invalid={error !== null}
            aria-describedby={error ? "pos-new-customer-error" : undefined}
          />
        </div>
        <div className="grid gap-1">
          <Label htmlFor="pos-new-customer-last">Last name</Label>
          <Input id="pos-new-customer-last" value={lastName} onChange={(event) => setLastName(event.target.value)} />
        </div>
      </div>
      <div className="grid gap-1">
        <Label htmlFor="pos-new-customer-phone">Phone number</Label>
        <Input id="pos-new-customer-phone" type="tel" value={phone} onChange={(event) => setPhone(event.target.value)} />
      </div>
      {error && (
        <p id="pos-new-customer-error" role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <Button type="button" variant="ghost" onClick={onCancel} disabled={saving}>
          Cancel
        </Button>
        <Button type="submit" disabled={saving}>
          {saving ? "Saving..." : "Save & select"}
        </Button>
      </div>
    </form>
  );
}
