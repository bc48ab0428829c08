"use client";

import { PackageSearchIcon, SearchXIcon, SettingsIcon } from "lucide-react";
import Link from "next/link";
import { useEffect, useMemo, useState } from "react";
import { toast } from "sonner";
import type { RecordValues } from "@/data/writes";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { genericFuzzySearch } from "@/foundation/search";
import { Alert, AlertDescription, Button, EmptyState, FilterPill, formatFilterLabel, SearchInput, useDebouncedValue, useMediaQuery, useSortableData } from "@/foundation/ui";
import { useHasPermission, useStore } from "@/identity";
import { useOutstandingBackorders } from "@/stock";
import { AddProductDialog } from "../product-form/add-product-dialog";
import { saveProductForm } from "../product-writes";
import { useCategoryList, useProductsWithDetails } from "../use-catalog-queries";
import { CatalogList } from "./catalog-list";
import {
  CATALOG_SORT_ACCESSORS,
  fallbackCategoryNames,
  INVENTORY_FILTERS,
  isInventoryFilter,
  passesInventoryFilter,
  toCatalogRow,
  type CatalogRow,
  type InventoryFilter,
} from "./catalog-rows";
import { dropAddressParams, useAddressParams } from "./use-address-params";

const SEARCH_DELAY_MS = 200;
const SEARCH_FIELDS: (keyof CatalogRow)[] = ["name", "genericName", "nafdacNumber", "barcode", "id"];

/** The catalog tab: the store's products with search, filters, the list and the product form. */
export function CatalogTab() {
  const { storeType, t } = useStore();
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const canManage = useHasPermission("manage_products");
  const isAdmin = useHasPermission("manage_staff");
  const wide = useMediaQuery("(min-width: 1024px)");
  const params = useAddressParams();
  const product = t("product");

  const catalog = useProductsWithDetails();
  const { data: categories = [] } = useCategoryList();
  const owedList = useOutstandingBackorders();
  const owed = useMemo(() => new Map(owedList.filter((entry) => entry.outstanding > 0).map((entry) => [entry.productId, entry.outstanding])), [owedList]);
  const rows = useMemo(() => (catalog.data ?? []).map((entry) => toCatalogRow(entry)), [catalog.data]);

  const [search, setSearch] = useState("");
  const settledSearch = useDebouncedValue(search, SEARCH_DELAY_MS);
  const [category, setCategory] = useState("all");
  const [filter, setFilter] = useState<InventoryFilter>("all");
  const [form, setForm] = useState<{ open: boolean; product: CatalogRow | null }>({ open: false, product: null });
  const [saving, setSaving] = useState(false);

  // `status=` sets the filter; `action=add` opens the form for users who may add products. Both are
  // taken off the address, the latter only once the permissions are known.
  const statusParam = params.get("status");
  const actionParam = params.get("action");
  useEffect(() => {
    if (isInventoryFilter(statusParam)) setFilter(statusParam);
  }, [statusParam]);
  useEffect(() => {
    if (actionParam !== "add" || !permissionsKnown) return;
    dropAddressParams("action");
    if (canManage) setForm((current) => ({ open: true, product: current.product }));
  }, [actionParam, permissionsKnown, canManage]);

  const categoryNames = categories.length > 0 ? categories.map((entry) => entry.name) : fallbackCategoryNames(storeType);
  const searched = useMemo(() => genericFuzzySearch(settledSearch, rows, SEARCH_FIELDS), [settledSearch, rows]);
  const listed = useMemo(
    () =>
      searched.results.filter(
        (row) => (category === "all" || row.category.toLowerCase() === category.toLowerCase()) && passesInventoryFilter(row, filter, owed),
      ),
    [searched, category, filter, owed],
  );
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(listed, CATALOG_SORT_ACCESSORS);

  const save = async (payload: RecordValues, keepOpen: boolean, resetForm: () => void) => {
    if (saving) return;
    if (!canManage) {
      toast.error(`Failed to save ${product}.`);
      return;
    }
    setSaving(true);
    try {
      await saveProductForm(payload);
      toast.success(`${product} ${payload.id ? "updated" : "added"} successfully`);
      await catalog.refetch();
      if (!keepOpen) setForm({ open: false, product: null });
      resetForm();
    } catch (error) {
      console.error("Saving the product failed", error);
      toast.error(`Failed to save ${product}.`);
    } finally {
      setSaving(false);
    }
  };

  const filterOptions = INVENTORY_FILTERS.map((value) => ({
    value,
    label: value === "stock_owed" ? `Stock Owed (${owed.size})` : formatFilterLabel(value),
  }));
  const filters = (
    <div className="flex flex-wrap items-center gap-2">
      <FilterPill label="Category" value={category} onValueChange={setCategory} options={[{ value: "all", label: "All" }, ...categoryNames.map((name) => ({ value: name, label: name }))]} />
      <FilterPill label="Stock" value={filter} onValueChange={(value) => setFilter(value as InventoryFilter)} options={filterOptions} />
    </div>
  );

  let body;
  if (catalog.isError && rows.length === 0) {
    body = (
      <EmptyState
        icon={PackageSearchIcon}
        title="Couldn't load the catalog on this device"
        description="The product list couldn't be read from this device's local database. Nothing is lost — try again."
        action={{ label: "Retry", onClick: () => void catalog.refetch() }}
      />
    );
  } else if (!catalog.isPending && sortedRows.length === 0) {
    body =
      rows.length > 0 ? (
        <EmptyState icon={SearchXIcon} title="No products found" description="Try adjusting your search or filters" />
      ) : (
        <EmptyState
          icon={PackageSearchIcon}
          title="No products found"
          description="Get started by adding products to your catalog."
          action={isAdmin ? { label: "Create Purchase Order", href: "/procurement/new" } : undefined}
        />
      );
  } else {
    body = <CatalogList rows={sortedRows} loading={catalog.isPending} owed={owed} sortKey={sortKey} sortDirection={sortDirection} onSort={requestSort} />;
  }

  return (
    <div className="flex flex-col gap-3" data-slot="catalog-tab">
      <div className="flex flex-col gap-2 lg:flex-row lg:items-center lg:justify-between">
        <SearchInput className="lg:w-80" value={search} onChange={setSearch} placeholder="Search by name or SKU" aria-label="Search by name or SKU" />
        {wide && canManage && (
          <Button variant="outline" asChild>
            <Link href="/settings/categories">
              <SettingsIcon />
              Manage
            </Link>
          </Button>
        )}
      </div>
      {filters}
      {searched.isFuzzyFallback && (
        <Alert data-slot="did-you-mean">
          <AlertDescription>
            <span className="font-semibold">Did you mean?</span> (No exact matches found. Showing closest names.)
          </AlertDescription>
        </Alert>
      )}
      {body}
      <AddProductDialog
        open={form.open}
        onOpenChange={(open) => setForm((current) => ({ ...current, open }))}
        onAddProduct={save}
        editingProduct={form.product}
        isSubmitting={saving}
      />
    </div>
  );
}
