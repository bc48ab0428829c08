"use client";

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { MoreVerticalIcon, PackageIcon, XIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { cn, formatDateSafe, formatDateToDDMMYYYY, getCurrencySymbol, useFormatCurrency } from "@/foundation/format";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Alert,
  AlertDescription,
  AlertTitle,
  Badge,
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  EmptyState,
  Input,
  Label,
  ResponsiveDetailPanel,
  ResponsiveModal,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  errorDescription,
} from "@/foundation/ui";
import { useAuth, useDisplayName, useHasPermission, useStore } from "@/identity";
import { useStockVisibility } from "@/pos/use-stock-visibility";
import { BATCH_COST_INVALID_MESSAGE, correctBatchCost, getStockBatchesForProductDetails, isBatchCostChange, readBatchCost, type ProductDetailBatch } from "@/stock";
import { getProductCreator, getProductHistory } from "../product-reads";
import type { CatalogRow } from "./catalog-rows";
import { DAY_MS, daysLeft } from "./overview-rules";
import { historyEntries } from "./product-history";

const DATE_TIME = "dd/MM/yyyy HH:mm";
const AUDIT_OVERDUE_DAYS = 90;

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

function Figure({ label, children, note, className }: { label: string; children: ReactNode; note?: string; className?: string }) {
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd className={cn("text-sm font-medium", className)}>{children}</dd>
      {note && <dd className="text-xs text-muted-foreground">{note}</dd>}
    </div>
  );
}

function Group({ title, note, children }: { title: string; note?: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-2 rounded-lg border p-3">
      <h3 className="text-sm font-semibold">{title}</h3>
      {note && <p className="text-xs text-muted-foreground">{note}</p>}
      <dl className="grid grid-cols-2 gap-3">{children}</dl>
    </section>
  );
}

/** The batch that sells first: active, holding stock, not expired; dated before undated, earlier expiry, then earlier arrival. */
export function sellFirstBatchId(batches: readonly ProductDetailBatch[], now: Date = new Date()): string | null {
  const sellable = batches.filter(
    (batch) => Number(batch.is_active) === 1 && Number(batch.quantity) > 0 && (!batch.expiry_date || Date.parse(batch.expiry_date) > now.getTime()),
  );
  sellable.sort((a, b) => {
    if (!!a.expiry_date !== !!b.expiry_date) return a.expiry_date ? -1 : 1;
    if (a.expiry_date && b.expiry_date && a.expiry_date !== b.expiry_date) return a.expiry_date < b.expiry_date ? -1 : 1;
    return String(a.created_at ?? "").localeCompare(String(b.created_at ?? ""));
  });
  return sellable[0]?.id ?? null;
}

function ExpiryChip({ expiry }: { expiry: string | null }) {
  if (!expiry) return <Badge variant="outline">No expiry</Badge>;
  const days = daysLeft(expiry, new Date());
  if (days <= 0) return <Badge className="bg-red-700 text-white">Expired</Badge>;
  const tone = days <= 30 ? "bg-red-700 text-white" : days <= 90 ? "bg-amber-800 text-white" : "bg-emerald-800 text-white";
  return <Badge className={tone}>{`Expires in ${days} days`}</Badge>;
}

function BatchCostDialog({ batch, onClose }: { batch: ProductDetailBatch | null; onClose: () => void }) {
  const { storeProfile } = useStore();
  const formatCurrency = useFormatCurrency();
  const { canSeeQuantities } = useStockVisibility();
  const client = useQueryClient();
  const [typed, setTyped] = useState("");
  const [reviewing, setReviewing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [shownFor, setShownFor] = useState<ProductDetailBatch | null>(null);
  if (batch !== shownFor) {
    setShownFor(batch);
    setTyped("");
    setReviewing(false);
  }
  if (!batch) return null;
  const current = Number(batch.cost_price ?? 0) || 0;
  const next = readBatchCost(typed);
  const quantity = Number(batch.quantity) || 0;
  const number = batch.batch_number || "Default";

  const confirm = async () => {
    setSaving(true);
    try {
      await correctBatchCost(batch.id, typed);
      toast.success(`Cost price updated for batch ${number}`);
      await client.invalidateQueries({ queryKey: queryKeys.products.batches(batch.product_id).queryKey.slice(0, 1) });
      onClose();
    } catch (error) {
      toast.error(errorDescription(error) ?? "Could not update the cost price");
    } finally {
      setSaving(false);
    }
  };

  return (
    <ResponsiveModal
      open
      onOpenChange={(open) => !open && !saving && onClose()}
      title={`Edit cost price · Batch #${number}`}
      description="Correct a cost price that was entered wrongly when this batch was received."
      footer={
        reviewing ? (
          <>
            <Button variant="outline" disabled={saving} onClick={() => setReviewing(false)}>
              Back
            </Button>
            <Button disabled={saving} onClick={confirm}>
              {saving ? "Saving..." : "Confirm change"}
            </Button>
          </>
        ) : (
          <Button disabled={!isBatchCostChange(current, typed)} onClick={() => setReviewing(true)}>
            Review change
          </Button>
        )
      }
    >
      {reviewing && next !== null ? (
        <div className="flex flex-col gap-2 text-sm" data-slot="batch-cost-review">
          <p>{`Cost price changes from ${formatCurrency(current)} to ${formatCurrency(next)} per unit.`}</p>
          {canSeeQuantities && quantity > 0 && (
            <p>{`Stock value of the ${quantity} units left changes from ${formatCurrency(current * quantity)} to ${formatCurrency(next * quantity)}.`}</p>
          )}
          <p className="text-muted-foreground">Past sales keep the cost they were sold at. Future sales from this batch, stock value and the product&apos;s average cost use the new price.</p>
        </div>
      ) : (
        <div className="flex flex-col gap-2">
          <p className="text-sm">{`Current cost: ${formatCurrency(current)} per unit`}</p>
          <Label htmlFor="batch-cost">{`New cost price (${getCurrencySymbol(storeProfile?.currency)} per unit)`}</Label>
          <Input id="batch-cost" inputMode="decimal" value={typed} onChange={(event) => setTyped(event.target.value)} aria-invalid={typed !== "" && next === null} />
          {typed !== "" && next === null && <p className="text-sm text-destructive">{BATCH_COST_INVALID_MESSAGE}</p>}
        </div>
      )}
    </ResponsiveModal>
  );
}

function BatchesTab({ product }: { product: CatalogRow }) {
  const { storeType } = useStore();
  const formatCurrency = useFormatCurrency();
  const { canSeeQuantities } = useStockVisibility();
  const canSeeCosts = useHasPermission("view_cost_fields");
  const canEditCost = useHasPermission(["edit_product_cost", "view_cost_fields"], "all");
  const { data: batches = [], isPending } = useQuery({ ...queryKeys.products.batches(product.id), queryFn: () => getStockBatchesForProductDetails(product.id) });
  const [expanded, setExpanded] = useState<string | null>(null);
  const [editing, setEditing] = useState<ProductDetailBatch | null>(null);
  if (isPending) return null;
  if (batches.length === 0) return <p className="py-8 text-center text-sm text-muted-foreground">{`No batch records found for this ${storeType === "pharmacy" ? "product" : "item"}.`}</p>;
  const first = sellFirstBatchId(batches);
  const open = (batch: ProductDetailBatch) => expanded === batch.id || (expanded === null && batches.length === 1);

  return (
    <ul className="flex flex-col gap-2">
      {batches.map((batch) => {
        const quantity = Number(batch.quantity) || 0;
        const cost = Number(batch.cost_price ?? 0) || 0;
        const line = [canSeeQuantities && `${quantity} units`, batch.id === first && "Sell first (FEFO)", canSeeCosts && `Cost: ${formatCurrency(cost)}`].filter(Boolean).join(" · ");
        return (
          <li key={batch.id} className="rounded-lg border" data-slot="batch-card">
            <button type="button" className="flex w-full flex-col gap-1 p-3 text-left" aria-expanded={open(batch)} onClick={() => setExpanded(open(batch) ? "" : batch.id)}>
              <div className="flex items-center justify-between gap-2">
                <span className="font-medium">{`Batch #${batch.batch_number || "Default"}`}</span>
                <ExpiryChip expiry={batch.expiry_date} />
              </div>
              {line && <span className="text-xs text-muted-foreground">{line}</span>}
            </button>
            {open(batch) && (
              <div className="flex flex-col gap-3 border-t p-3">
                <dl className="grid grid-cols-2 gap-3">
                  {canSeeCosts && <Figure label="Cost Price">{formatCurrency(cost)}</Figure>}
                  {canSeeCosts && canSeeQuantities && quantity > 0 && <Figure label="Total Value">{formatCurrency(cost * quantity)}</Figure>}
                  <Figure label="Expiry Date">{batch.expiry_date ? formatDateToDDMMYYYY(batch.expiry_date) : "No expiry recorded"}</Figure>
                  <Figure label="Manufacture Date">{batch.manufacture_date ? formatDateToDDMMYYYY(batch.manufacture_date) : "-"}</Figure>
                  <Figure label="Location / Shelf">{batch.location || "-"}</Figure>
                  <Figure label="Received On">{formatDateSafe(batch.created_at, DATE_TIME)}</Figure>
                  {batch.supplier_name && <Figure label="Supplier">{batch.supplier_name}</Figure>}
                </dl>
                {canEditCost && (
                  <Button variant="outline" size="sm" className="self-start" onClick={() => setEditing(batch)}>
                    Edit cost price
                  </Button>
                )}
              </div>
            )}
          </li>
        );
      })}
      <BatchCostDialog batch={editing} onClose={() => setEditing(null)} />
    </ul>
  );
}

function HistoryTab({ product }: { product: CatalogRow }) {
  const { user, canViewAllActivity } = useAuth();
  const formatCurrency = useFormatCurrency();
  const canSeeCosts = useHasPermission("view_cost_fields");
  const ownOnly = canViewAllActivity ? null : (user?.id ?? "");
  const { data, isPending } = useQuery({ ...queryKeys.products.history(product.id, ownOnly), queryFn: () => getProductHistory(product.id, ownOnly) });
  if (isPending) return null;
  const entries = data ? historyEntries(data, canSeeCosts, formatCurrency) : [];
  if (entries.length === 0) return <p className="py-8 text-center text-sm text-muted-foreground">No history logs found for this product.</p>;
  return (
    <ol className="flex flex-col gap-2">
      {entries.map((entry) => (
        <li key={entry.key} className="rounded-lg border p-3" data-slot="history-entry">
          <p className="font-medium">{entry.title}</p>
          <p className="text-sm">{entry.description}</p>
          <p className="text-xs text-muted-foreground">{`By ${entry.by} · ${formatDateSafe(entry.at, "MMM d, yyyy • h:mm a")}`}</p>
        </li>
      ))}
    </ol>
  );
}

function DetailsTab({ product }: { product: CatalogRow }) {
  const { storeProfile } = useStore();
  const formatCurrency = useFormatCurrency();
  const { canSeeQuantities, describeStock } = useStockVisibility();
  const canSeeCosts = useHasPermission("view_cost_fields");
  const { data: creator } = useQuery({ ...queryKeys.products.creator(product.id), queryFn: () => getProductCreator(product.id) });
  const windowDays = Number(storeProfile?.expiry_warning_days) || 90;
  const now = new Date();
  const base = product.baseUnit;
  const low = product.stockQuantity <= product.reorderLevel;
  const days = product.expiryDate ? daysLeft(product.expiryDate, now) : null;
  const audited = product.lastAuditedAt ? Math.floor((now.getTime() - Date.parse(product.lastAuditedAt)) / DAY_MS) : null;
  const cost = product.costPrice;

  return (
    <div className="flex flex-col gap-3">
      {low && (
        <Alert variant="destructive">
          <AlertTitle>Low Stock Alert</AlertTitle>
          <AlertDescription>Stock level is below reorder threshold</AlertDescription>
        </Alert>
      )}
      {days !== null && days > 0 && days < windowDays && (
        <Alert>
          <AlertTitle>Expiry Warning</AlertTitle>
          <AlertDescription>{`Product expires in less than ${windowDays} days`}</AlertDescription>
        </Alert>
      )}
      {days !== null && days <= 0 && (
        <Alert variant="destructive">
          <AlertTitle>Expired Product</AlertTitle>
          <AlertDescription>This product has expired and should not be sold</AlertDescription>
        </Alert>
      )}
      {audited === null ? (
        <Alert>
          <AlertTitle>Never Audited</AlertTitle>
          <AlertDescription>This product has never been through a cycle count.</AlertDescription>
        </Alert>
      ) : (
        audited > AUDIT_OVERDUE_DAYS && (
          <Alert>
            <AlertTitle>Audit Overdue</AlertTitle>
            <AlertDescription>{`Last physically counted ${audited} days ago, consider a cycle count.`}</AlertDescription>
          </Alert>
        )
      )}
      <Group title="Basic Information">
        <Figure label="Generic Name">{product.genericName || "N/A"}</Figure>
        <Figure label="Category">
          <span className="capitalize">{product.category}</span>
        </Figure>
        <Figure label="Strength">{product.strength || "-"}</Figure>
        <Figure label="Dosage Form">{product.dosageForm || "-"}</Figure>
        <Figure label="Barcode">{product.barcode || "Not set"}</Figure>
        <Figure label="Created By" note={formatDateSafe(creator?.created_at ?? product.createdAt, DATE_TIME)}>
          {creator?.user_name || "-"}
        </Figure>
        <Figure label="NAFDAC Registration Number">{product.nafdacNumber || "-"}</Figure>
        <Figure label="Manufacturer">{product.manufacturer || "-"}</Figure>
      </Group>
      <Group title="Pricing Information" note={`All prices are per ${base}`}>
        {canSeeCosts && (
          <>
            <Figure label="Avg. Cost Price" note="Averaged across current batches">
              {formatCurrency(cost)}
            </Figure>
            {product.lastBoughtPrice !== null && (
              <Figure label="Last Bought Price" note="Cost of the most recently received stock batch">
                {formatCurrency(product.lastBoughtPrice)}
              </Figure>
            )}
            <Figure label="Profit Margin" note="Based on avg. cost">
              {cost === 0 ? "-" : `${(((product.sellingPrice - cost) / cost) * 100).toFixed(1)}%`}
            </Figure>
            <Figure label={`Profit per ${base}`}>{cost === 0 ? "-" : formatCurrency(product.sellingPrice - cost)}</Figure>
          </>
        )}
        <Figure label="Selling Price">{formatCurrency(product.sellingPrice)}</Figure>
      </Group>
      <Group title="Stock & Expiry">
        <Figure label="Current Stock" className={low ? "text-red-700 dark:text-red-400" : undefined}>
          {canSeeQuantities ? plural(product.stockQuantity, base) : describeStock(product.stockQuantity, product.reorderLevel)}
        </Figure>
        <Figure label="Reorder Level">{plural(product.reorderLevel, base)}</Figure>
        {product.bulkUnit && (
          <>
            <Figure label="Unit Conversion">{`1 ${product.bulkUnit} = ${plural(product.unitsPerBulk, base)}`}</Figure>
            {canSeeQuantities && <Figure label={`Total Stock (in ${product.bulkUnit})`}>{(product.stockQuantity / product.unitsPerBulk).toFixed(2)}</Figure>}
          </>
        )}
        <Figure
          label="Next Batch to Expire"
          note={days === null ? undefined : `${days > 0 ? `${days} days remaining` : `Expired ${-days} days ago`} · see Batches tab for the full list`}
        >
          {days === null ? (
            "No expiry set"
          ) : (
            <span>
              {`Batch #${product.batchNumber ?? "Default"} · `}
              <span className={days < 30 ? "text-red-700 dark:text-red-400" : days < windowDays ? "text-amber-800 dark:text-amber-400" : undefined}>
                {formatDateToDDMMYYYY(product.expiryDate)}
              </span>
            </span>
          )}
        </Figure>
        <Figure
          label="Last Audited"
          className={audited !== null && audited > AUDIT_OVERDUE_DAYS ? "text-amber-800 dark:text-amber-400" : undefined}
          note={audited === null ? undefined : `${audited} day${audited === 1 ? "" : "s"} ago`}
        >
          {product.lastAuditedAt ? formatDateSafe(product.lastAuditedAt, DATE_TIME) : "Never audited"}
        </Figure>
      </Group>
    </div>
  );
}

export interface ProductDetailPanelProps {
  product: CatalogRow | null;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onEdit: (product: CatalogRow) => void;
  onDelete: (product: CatalogRow) => void;
  onPrintLabels: (product: CatalogRow) => void;
}

/** One product's details, batches and history, beside the catalog on wide screens and over it below. */
export function ProductDetailPanel({ product, open, onOpenChange, onEdit, onDelete, onPrintLabels }: ProductDetailPanelProps) {
  const display = useDisplayName();
  const canManage = useHasPermission("manage_products");
  const canDelete = useHasPermission("delete_products");
  const canPrintLabels = useHasPermission("print_product_labels");
  return (
    <ResponsiveDetailPanel open={open} onOpenChange={onOpenChange} title={product ? display(product.name) : "Product details"}>
      {!product ? (
        <EmptyState icon={PackageIcon} title="No product selected" description="Select a product from the list to view its details, batches, and history." />
      ) : (
        <div className="flex h-full min-h-0 flex-col gap-3 overflow-y-auto p-4" data-slot="product-detail">
          <div className="flex items-start justify-between gap-2">
            <div className="flex min-w-0 flex-col gap-1">
              <h2 className="truncate text-lg font-semibold">{display(product.name)}</h2>
              <div className="flex items-center gap-2 text-xs text-muted-foreground">
                <span>{`SKU: ${product.id.slice(0, 8).toUpperCase()}`}</span>
                <Badge variant="secondary" className="capitalize">
                  {product.category}
                </Badge>
              </div>
            </div>
            <div className="flex items-center gap-1">
              {(canManage || canPrintLabels || canDelete) && (
                <DropdownMenu>
                  <DropdownMenuTrigger asChild>
                    <Button variant="ghost" size="icon" aria-label="Product actions">
                      <MoreVerticalIcon />
                    </Button>
                  </DropdownMenuTrigger>
                  <DropdownMenuContent align="end">
                    {canManage && <DropdownMenuItem onSelect={() => onEdit(product)}>Edit Product</DropdownMenuItem>}
                    {canPrintLabels && <DropdownMenuItem onSelect={() => onPrintLabels(product)}>Print Labels</DropdownMenuItem>}
                    {canDelete && <DropdownMenuItem onSelect={() => onDelete(product)}>Delete Product</DropdownMenuItem>}
                  </DropdownMenuContent>
                </DropdownMenu>
              )}
              <Button variant="ghost" size="icon" aria-label="Close" onClick={() => onOpenChange(false)}>
                <XIcon />
              </Button>
            </div>
          </div>
          <Tabs defaultValue="details">
            <TabsList>
              <TabsTrigger value="details">Details</TabsTrigger>
              <TabsTrigger value="batches">Batches</TabsTrigger>
              <TabsTrigger value="history">History</TabsTrigger>
            </TabsList>
            <TabsContent value="details">
              <DetailsTab product={product} />
            </TabsContent>
            <TabsContent value="batches">
              <BatchesTab product={product} />
            </TabsContent>
            <TabsContent value="history">
              <HistoryTab product={product} />
            </TabsContent>
          </Tabs>
        </div>
      )}
    </ResponsiveDetailPanel>
  );
}
