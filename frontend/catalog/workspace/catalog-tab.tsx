"use client";

import { PackageSearchIcon, PrinterIcon, SearchXIcon, SettingsIcon, UploadIcon } from "lucide-react";
import Link from "next/link";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { toast } from "sonner";
import type { RecordValues } from "@/data/writes";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Alert,
  AlertDescription,
  Button,
  ContextMenu,
  ContextMenuContent,
  ContextMenuItem,
  ContextMenuTrigger,
  EmptyState,
  FilterPill,
  formatFilterLabel,
  SearchInput,
  useDebouncedValue,
  useMediaQuery,
  useSortableData,
} from "@/foundation/ui";
import { useAuth, useDisplayName, useHasPermission, useStore } from "@/identity";
import { useOutstandingBackorders } from "@/stock";
import { useSubmitStockAuditMutation } from "@/stock/use-stock-audit";
import { CatalogExportMenu } from "../import-export/catalog-export-menu";
import { OnlineVisibilityMenu } from "../import-export/online-visibility-menu";
import { ProductImportDialog } from "../import-export/product-import-dialog";
import { BulkLabelPrintDialog } from "../labels/bulk-label-print-dialog";
import type { LabelProduct } from "../labels/label-layouts";
import { LabelPrintDialog } from "../labels/label-print-dialog";
import { AddProductDialog } from "../product-form/add-product-dialog";
import { saveProductForm } from "../product-writes";
import { useCategoryList, useProductsWithDetails, useQuickEditProductMutation } from "../use-catalog-queries";
import { CatalogList, type EditableColumn } from "./catalog-list";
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
import { DeleteProductDialog } from "./delete-product-dialog";
import { InlineCellEditor } from "./inline-cell-editor";
import { ProductDetailPanel } from "./product-detail-panel";
import { dropAddressParams, useAddressParams } from "./use-address-params";

const SEARCH_DELAY_MS = 200;
const SEARCH_FIELDS: (keyof CatalogRow)[] = ["name", "genericName", "nafdacNumber", "barcode", "id"];
export const QUICK_EDIT_REASON = "Quick edit from catalog";

const COLUMN_WORDS: Record<EditableColumn, string> = { category: "category", sellingPrice: "selling price", reorder: "reorder level", stock: "stock" };

/** The typed value of an inline edit, or null when it is not one to save (empty, unreadable, negative). */
function typedNumber(text: string, whole: boolean): number | null {
  if (text.trim() === "") return null;
  const value = Number(text);
  if (!Number.isFinite(value) || value < 0) return null;
  return whole ? Math.trunc(value) : value;
}

const toLabelProduct = (row: CatalogRow): LabelProduct => ({ id: row.id, name: row.name, barcode: row.barcode || null, unit_price: row.sellingPrice });

/** The catalog tab: the store's products with search, filters, the list and the product form. */
export function CatalogTab() {
  const { storeType, storeProfile, t } = useStore();
  const { user } = useAuth();
  const display = useDisplayName();
  const canEditPrice = useHasPermission("edit_product_price");
  const canAdjust = useHasPermission("adjust_stock_counts");
  const canDelete = useHasPermission("delete_products");
  const canPrintLabels = useHasPermission("print_product_labels");
  const quickEdit = useQuickEditProductMutation();
  const submitAudit = useSubmitStockAuditMutation();
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const canManage = useHasPermission("manage_products");
  const canExport = useHasPermission("export_product_list");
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
  const [detail, setDetail] = useState<{ open: boolean; id: string | null }>({ open: false, id: null });
  const [editing, setEditing] = useState<{ id: string; column: EditableColumn } | null>(null);
  const [deleting, setDeleting] = useState<CatalogRow | null>(null);
  const [importing, setImporting] = useState(false);
  const [labelRow, setLabelRow] = useState<CatalogRow | null>(null);
  const [bulkLabels, setBulkLabels] = useState(false);
  const detailRow = detail.id ? (rows.find((row) => row.id === detail.id) ?? null) : null;

  // `status=` sets the filter; `action=add` opens the form for users who may add products. Both are
  // taken off the address, the latter only once the permissions are known.
  const statusParam = params.get("status");
  const actionParam = params.get("action");
  const productParam = params.get("productId");
  useEffect(() => {
    if (isInventoryFilter(statusParam)) setFilter(statusParam);
  }, [statusParam]);
  useEffect(() => {
    if (actionParam !== "add" || !permissionsKnown) return;
    dropAddressParams("action");
    // The form edits the product whose detail is open, if any, as it is when the parameter arrives.
    if (canManage) setForm({ open: true, product: detail.open ? detailRow : null });
  }, [actionParam, permissionsKnown, canManage]); // detail left out on purpose: opening one later must not reopen the form
  useEffect(() => {
    if (!productParam || !catalog.data) return;
    dropAddressParams("productId");
    setDetail({ open: true, id: productParam });
  }, [productParam, catalog.data]);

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
  const narrowed = settledSearch.trim() !== "" || category !== "all" || filter !== "all";
  const filteredIds = useMemo(() => (narrowed ? sortedRows.map((row) => row.id) : null), [narrowed, sortedRows]);
  const labelProducts = useMemo(() => (bulkLabels ? sortedRows.map(toLabelProduct) : []), [bulkLabels, sortedRows]);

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

  const saveInline = async (row: CatalogRow, column: EditableColumn, text: string) => {
    try {
      if (column === "category") {
        const name = text.trim();
        if (name === "" || name.toLowerCase() === row.category.toLowerCase()) return;
        await quickEdit.mutateAsync({ id: row.id, category: name });
      } else if (column === "sellingPrice") {
        const price = typedNumber(text, false);
        if (price === null || price === row.sellingPrice) return;
        await quickEdit.mutateAsync({ id: row.id, sellingPrice: price });
      } else if (column === "reorder") {
        const level = typedNumber(text, true);
        if (level === null || level === row.reorderLevel) return;
        await quickEdit.mutateAsync({ id: row.id, reorderLevel: level });
      } else {
        const counted = typedNumber(text, true);
        if (counted === null || counted === row.stockQuantity) return;
        await submitAudit.mutateAsync({
          submissions: [{ productId: row.id, systemQty: row.stockQuantity, countedQty: counted, reason: QUICK_EDIT_REASON }],
          performer: user?.id,
        });
      }
      await catalog.refetch();
    } catch (error) {
      console.error("Saving an inline edit failed", error);
      toast.error(`Failed to update ${COLUMN_WORDS[column]}. Please try again.`);
    }
  };

  const renderCell = (row: CatalogRow, column: EditableColumn, plain: ReactNode) => {
    const allowed = canManage && (column === "sellingPrice" ? canEditPrice : column === "stock" ? canAdjust : true);
    if (!allowed) return plain;
    const initial = column === "category" ? (row.category === "Uncategorized" ? "" : row.category) : String(column === "sellingPrice" ? row.sellingPrice : column === "reorder" ? row.reorderLevel : row.stockQuantity);
    return (
      <InlineCellEditor
        label={`Edit ${COLUMN_WORDS[column]} of ${display(row.name)}`}
        editing={editing?.id === row.id && editing.column === column}
        onEditingChange={(on) => setEditing(on ? { id: row.id, column } : null)}
        initial={initial}
        saveOnLeave={column !== "stock"}
        options={column === "category" ? categoryNames : undefined}
        inputMode={column === "sellingPrice" ? "decimal" : column === "category" ? undefined : "numeric"}
        onSave={(text) => void saveInline(row, column, text)}
      >
        {plain}
      </InlineCellEditor>
    );
  };

  const openDetail = (row: CatalogRow) => setDetail({ open: true, id: row.id });
  const rowMenu = (row: CatalogRow, element: ReactNode) => (
    <ContextMenu key={row.id}>
      <ContextMenuTrigger asChild>{element}</ContextMenuTrigger>
      <ContextMenuContent>
        <ContextMenuItem onSelect={() => openDetail(row)}>View details</ContextMenuItem>
        <ContextMenuItem disabled={!canPrintLabels} onSelect={() => setLabelRow(row)} className="flex-col items-start">
          Print barcode label
          {!canPrintLabels && <span className="text-xs">Needs the “Print Product Labels” permission</span>}
        </ContextMenuItem>
        <ContextMenuItem disabled={!canDelete} onSelect={() => setDeleting(row)} className="flex-col items-start">
          Delete product
          {!canDelete && <span className="text-xs">Needs the “Delete Products” permission</span>}
        </ContextMenuItem>
      </ContextMenuContent>
    </ContextMenu>
  );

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
    body = (
      <CatalogList
        rows={sortedRows}
        loading={catalog.isPending}
        owed={owed}
        sortKey={sortKey}
        sortDirection={sortDirection}
        onSort={requestSort}
        onOpen={openDetail}
        renderCell={renderCell}
        wrapRow={rowMenu}
      />
    );
  }

  return (
    <div className="flex flex-col gap-3" data-slot="catalog-tab">
      <div className="flex flex-col gap-2 lg:flex-row lg:items-center lg:justify-between">
        <SearchInput className="lg:w-80" value={search} onChange={setSearch} placeholder="Search by name or SKU" aria-label="Search by name or SKU" />
        {wide && (
          <div className="flex flex-wrap items-center gap-2" data-slot="catalog-toolbar">
            {canPrintLabels && (
              <Button variant="outline" onClick={() => setBulkLabels(true)}>
                <PrinterIcon />
                Print labels
              </Button>
            )}
            {canManage && (
              <Button variant="outline" onClick={() => setImporting(true)}>
                <UploadIcon />
                Import
              </Button>
            )}
            {canManage && canExport && <CatalogExportMenu filteredIds={filteredIds} />}
            {canManage && Number(storeProfile?.online_store_enabled) === 1 && <OnlineVisibilityMenu filteredIds={filteredIds} onChanged={() => void catalog.refetch()} />}
            {canManage && (
              <Button variant="outline" asChild>
                <Link href="/settings/categories">
                  <SettingsIcon />
                  Manage
                </Link>
              </Button>
            )}
          </div>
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
      <ProductDetailPanel
        product={detailRow}
        open={detail.open}
        onOpenChange={(open) => setDetail((current) => ({ ...current, open }))}
        onEdit={(row) => setForm({ open: true, product: row })}
        onDelete={setDeleting}
        onPrintLabels={setLabelRow}
      />
      <ProductImportDialog open={importing} onOpenChange={setImporting} onImported={() => void catalog.refetch()} />
      <LabelPrintDialog open={labelRow !== null} onClose={() => setLabelRow(null)} product={labelRow ? toLabelProduct(labelRow) : null} />
      <BulkLabelPrintDialog open={bulkLabels} onClose={() => setBulkLabels(false)} products={labelProducts} />
      <DeleteProductDialog
        product={deleting}
        onClose={() => setDeleting(null)}
        onDeleted={(row) => {
          if (detail.id === row.id) setDetail({ open: false, id: null });
          void catalog.refetch();
        }}
      />
    </div>
  );
}
