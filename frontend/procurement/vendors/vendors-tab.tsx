"use client";

/**
 * The vendors tab: the supplier directory with what is owed to each supplier, a "Has debt" chip,
 * fuzzy search, a sortable table from 1024 px (its rating editable in place) and cards below, the
 * supplier's side panel and the supplier form. `?action=add` opens the form once and leaves the
 * address.
 */
import { CheckIcon, PencilIcon, PlusIcon, TruckIcon, XIcon } from "lucide-react";
import { useSearchParams } from "next/navigation";
import { useEffect, useMemo, useState } from "react";
import { toast } from "sonner";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Button,
  ChoiceChips,
  EmptyState,
  Input,
  SearchInput,
  SortableHeaderCell,
  Table,
  TableBody,
  TableCell,
  TableHeader,
  TableRow,
  useDebouncedValue,
  useMediaQuery,
  useSortableData,
} from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { usePullToRefreshHandler } from "@/shell/pull-to-refresh";
import { CloseMatchBanner } from "../close-match-banner";
import { useDropSearchParam } from "../use-drop-search-param";
import type { SupplierFields } from "../suppliers";
import { useCreateSupplierMutation, useSuppliers, useUpdateSupplierMutation, useUpdateSupplierRatingMutation } from "../use-supplier-queries";
import { AddSupplierDialog } from "./add-supplier-dialog";
import { SupplierDetailPanel, SupplierInitial, SupplierStars } from "./supplier-detail-panel";
import { clampRating, supplierContact, toSupplierView, type SupplierView } from "./supplier-view";

type SupplierFilter = "all" | "debt";
type SortKey = "name" | "contact" | "orders" | "rating" | "value";

const SORTS: Record<SortKey, (supplier: SupplierView) => unknown> = {
  name: (s) => s.name.toLowerCase(),
  contact: (s) => supplierContact(s).toLowerCase(),
  orders: (s) => s.totalOrders,
  rating: (s) => s.rating,
  value: (s) => s.totalValue,
};

const COLUMNS: { key: SortKey; label: string }[] = [
  { key: "name", label: "Supplier" },
  { key: "contact", label: "Contact" },
  { key: "orders", label: "Orders" },
  { key: "rating", label: "Rating" },
  { key: "value", label: "Total Value" },
];

export function VendorsTab() {
  const suppliersQuery = useSuppliers();
  usePullToRefreshHandler(() => suppliersQuery.refetch());
  const suppliers = useMemo(() => (suppliersQuery.data?.data ?? []).map(toSupplierView), [suppliersQuery.data]);
  const format = useFormatCurrency();
  const wide = useMediaQuery("(min-width: 1024px)");
  const canManage = useHasPermission("manage_suppliers");
  const create = useCreateSupplierMutation();
  const updateDetails = useUpdateSupplierMutation();

  const [filter, setFilter] = useState<SupplierFilter>("all");
  const [search, setSearch] = useState("");
  const settledSearch = useDebouncedValue(search, 150);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [form, setForm] = useState<{ open: boolean; supplier: SupplierView | null }>({ open: false, supplier: null });
  useAddFromAddress(canManage, () => setForm({ open: true, supplier: null }));

  const searched = useMemo(() => {
    const chipped = filter === "debt" ? suppliers.filter((supplier) => supplier.hasDebt) : suppliers;
    return genericFuzzySearch(settledSearch, chipped, ["name", "contactPerson"]);
  }, [suppliers, filter, settledSearch]);
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(searched.results, SORTS);
  const owing = suppliers.filter((supplier) => supplier.hasDebt);
  const owed = owing.reduce((sum, supplier) => sum + supplier.debtAmount, 0);
  const selected = suppliers.find((supplier) => supplier.id === selectedId) ?? null;
  const openAdd = () => setForm({ open: true, supplier: null });

  const save = async (fields: SupplierFields) => {
    const editing = form.supplier;
    if (editing) {
      try {
        await updateDetails.mutateAsync({ id: editing.id, payload: fields });
        toast.success("Supplier details updated successfully!");
        setForm({ open: false, supplier: null });
      } catch {
        toast.error("Failed to update supplier");
      }
      return;
    }
    try {
      const id = await create.mutateAsync(fields);
      setSelectedId(id);
      setForm({ open: false, supplier: null });
    } catch (error) {
      toast.error("Couldn't add the vendor", { description: error instanceof Error ? error.message : undefined });
    }
  };

  let body;
  if (suppliersQuery.isLoading) {
    body = <p className="px-4 py-10 text-center text-sm text-muted-foreground">Loading suppliers...</p>;
  } else if (sortedRows.length === 0) {
    body = (
      <EmptyState
        icon={TruckIcon}
        title="No suppliers found"
        description="Try adjusting your search or add a new supplier"
        action={canManage ? { label: "Add Supplier", onClick: openAdd, icon: PlusIcon } : undefined}
      />
    );
  } else if (wide) {
    body = (
      <Table aria-label="Suppliers">
        <TableHeader>
          <TableRow>
            {COLUMNS.map((column) => (
              <SortableHeaderCell
                key={column.key}
                label={column.label}
                active={sortKey === column.key}
                direction={sortDirection}
                onClick={() => requestSort(column.key)}
              />
            ))}
          </TableRow>
        </TableHeader>
        <TableBody>
          {sortedRows.map((supplier) => (
            <TableRow
              key={supplier.id}
              data-slot="supplier-row"
              data-state={supplier.id === selectedId ? "selected" : undefined}
              className="cursor-pointer"
              onClick={() => setSelectedId(supplier.id)}
            >
              <TableCell>
                <button type="button" className="flex items-center gap-2 text-left" onClick={() => setSelectedId(supplier.id)}>
                  <SupplierInitial name={supplier.name} />
                  <span className="grid">
                    <span className="font-medium">{supplier.name}</span>
                    {supplier.hasDebt && <span className="text-xs text-amber-700 dark:text-amber-400">{`Owed ${format(supplier.debtAmount)}`}</span>}
                  </span>
                </button>
              </TableCell>
              <TableCell>
                <span className="grid">
                  <span>{supplierContact(supplier)}</span>
                  {supplier.address && <span className="text-xs text-muted-foreground">{supplier.address}</span>}
                </span>
              </TableCell>
              <TableCell>{supplier.totalOrders}</TableCell>
              <TableCell onClick={(event) => event.stopPropagation()}>
                <RatingCell supplier={supplier} editable={canManage} />
              </TableCell>
              <TableCell className="tabular-nums">{format(supplier.totalValue)}</TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
    );
  } else {
    body = (
      <ul className="grid gap-2">
        {sortedRows.map((supplier) => (
          <li key={supplier.id}>
            <button
              type="button"
              data-slot="supplier-row"
              className="flex w-full items-center gap-3 rounded-md border p-3 text-left"
              onClick={() => setSelectedId(supplier.id)}
            >
              <SupplierInitial name={supplier.name} />
              <span className="grid min-w-0 flex-1">
                <span className="truncate font-medium">{supplier.name}</span>
                <span className="truncate text-sm text-muted-foreground">{supplierContact(supplier) || "No contact info"}</span>
                {supplier.hasDebt && <span className="text-xs text-amber-700 dark:text-amber-400">{`Owed ${format(supplier.debtAmount)}`}</span>}
              </span>
              <span className="grid justify-items-end gap-1">
                <span className="text-sm font-medium tabular-nums">{format(supplier.totalValue)}</span>
                <SupplierStars rating={supplier.rating} />
              </span>
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="grid gap-3" data-slot="vendors-tab">
      <div className="flex flex-col gap-1 sm:flex-row sm:items-end sm:justify-between">
        <div>
          <h2 className="text-lg font-semibold">Supplier Directory</h2>
          <p className="text-sm text-muted-foreground" data-slot="owed-summary">
            {`${format(owed)} owed to ${owing.length} ${owing.length === 1 ? "supplier" : "suppliers"}`}
          </p>
        </div>
        {canManage && (
          <Button type="button" size="sm" onClick={openAdd}>
            <PlusIcon />
            Add Supplier
          </Button>
        )}
      </div>
      <div className="flex flex-col gap-2 sm:flex-row sm:items-center sm:justify-between">
        <ChoiceChips
          label="Supplier filter"
          options={[
            { value: "all", label: "All" },
            { value: "debt", label: "Has debt" },
          ]}
          value={filter}
          onValueChange={(value) => setFilter(value as SupplierFilter)}
        />
        <SearchInput className="sm:w-80" value={search} onChange={setSearch} placeholder="Search suppliers, contacts, locations" aria-label="Search suppliers" />
      </div>
      <CloseMatchBanner shown={searched.isFuzzyFallback} />
      {body}
      {wide && !selected && sortedRows.length > 0 && (
        <div className="py-4 text-center text-sm text-muted-foreground">
          <p className="font-medium text-foreground">No Supplier Selected</p>
          <p>Select a supplier from the directory to view details</p>
        </div>
      )}
      <SupplierDetailPanel supplier={selected} onClose={() => setSelectedId(null)} onEdit={(supplier) => setForm({ open: true, supplier })} />
      <AddSupplierDialog
        open={form.open}
        onOpenChange={(open) => setForm((current) => ({ ...current, open }))}
        onAddSupplier={save}
        initialSupplier={form.supplier}
        isSubmitting={create.isPending || updateDetails.isPending}
      />
    </div>
  );
}

/** The rating as stars, or a number field with save and cancel while a manager edits it. */
function RatingCell({ supplier, editable }: { supplier: SupplierView; editable: boolean }) {
  const [draft, setDraft] = useState<string | null>(null);
  const updateRating = useUpdateSupplierRatingMutation();
  if (draft === null) {
    return (
      <span className="flex items-center gap-1">
        <SupplierStars rating={supplier.rating} />
        {editable && (
          <Button type="button" variant="ghost" size="icon" className="size-7" aria-label="Quick edit rating" title="Quick edit rating" onClick={() => setDraft(String(supplier.rating))}>
            <PencilIcon />
          </Button>
        )}
      </span>
    );
  }
  const save = async () => {
    try {
      await updateRating.mutateAsync({ id: supplier.id, rating: clampRating(Number(draft)) });
      toast.success(`${supplier.name} updated`);
      setDraft(null);
    } catch {
      toast.error("Failed to update supplier. Please try again.");
    }
  };
  return (
    <span className="flex items-center gap-1">
      <Input
        type="number"
        step={0.5}
        min={0}
        className="h-8 w-20"
        aria-label={`Rating of ${supplier.name}`}
        value={draft}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") void save();
          if (event.key === "Escape") setDraft(null);
        }}
      />
      <Button type="button" variant="ghost" size="icon" className="size-7" aria-label="Save rating" disabled={updateRating.isPending} onClick={() => void save()}>
        <CheckIcon />
      </Button>
      <Button type="button" variant="ghost" size="icon" className="size-7" aria-label="Cancel rating edit" onClick={() => setDraft(null)}>
        <XIcon />
      </Button>
    </span>
  );
}

/** Opens the add form once for `?action=add` when the user may add suppliers, then drops it from the address. */
function useAddFromAddress(canManage: boolean, openAdd: () => void) {
  const asked = useSearchParams().get("action") === "add";
  const drop = useDropSearchParam();
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  useEffect(() => {
    if (!permissionsKnown || !asked) return;
    if (canManage) openAdd();
    drop("action");
  }, [permissionsKnown, asked, canManage]);
}
