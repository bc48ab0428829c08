/**
 * Moving units of one product from one store on this device to another: taken from the source
 * store's sellable batches first expiry first, put into a new batch of the same (or a copied)
 * product of the destination store at their average cost, with a pair of movements under one
 * transfer id. Every row is written as a record of its own store, in one transaction.
 */
import { generateId, query, sqlFor, transaction, type Tx } from "@/data/db";
import { insert, update } from "@/data/writes";
import { roundMoney } from "@/foundation/money";
import { checkIsAdmin } from "@/identity/roles";
import { MOVEMENT_TYPES } from "./constants";
import { FEFO_ORDER_SQL, NOT_EXPIRED_SQL, SELLABLE_SQL } from "./fefo";
import { toNumber } from "./ledger";

export const STOCK_TRANSFER_REFERENCE_TYPE = "stock_transfer";
export const STOCK_TRANSFER_NEEDS_REVIEW_STATUS = "needs_review";
export const STOCK_TRANSFER_REVIEWED_STATUS = "reviewed";
export const TRANSFER_BATCH_PREFIX = "TRANSFER-";

export const TRANSFER_MESSAGES = {
  storesRequired: "Both a source and destination store are required",
  sameStore: "Source and destination stores must be different",
  quantity: "Transfer quantity must be greater than zero",
  sourceMissing: "Source store not found",
  destinationMissing: "Destination store not found",
  productMissing: "Product not found in the source store",
  referenceRequired: "A transfer reference is required to mark it reviewed",
} as const;

export const INSUFFICIENT_TRANSFER_STOCK_PREFIX = "Insufficient stock:";

export interface StockTransferRequest {
  sourceStoreId: string | null | undefined;
  destStoreId: string | null | undefined;
  productId: string;
  quantity: number;
  performedBy: string | null;
  reason?: string | null;
  initiatedByRole?: string | null;
}

export interface StockTransferResult {
  transferId: string;
  sourceProductId: string;
  destProductId: string;
  quantityTransferred: number;
  averageCostPrice: number;
}

type ProductRow = Record<string, unknown> & { id: string; name: string; barcode: string | null; category_id: string | null };

const COPIED_COLUMNS = [
  "name",
  "generic_name",
  "manufacturer",
  "nafdac_number",
  "dosage_form",
  "strength",
  "pack_size",
  "unit_of_measure",
  "description",
  "indications",
  "contraindications",
  "side_effects",
  "storage_conditions",
  "bulk_unit",
  "barcode",
] as const;

async function liveStore(storeId: string): Promise<{ id: string; name: string | null } | undefined> {
  const [store] = await query<{ id: string; name: string | null }>("SELECT id, name FROM stores WHERE id = ? AND _deleted = 0", [storeId]);
  return store;
}

async function categoryName(categoryId: string | null, tx: Tx): Promise<string | null> {
  if (!categoryId) return null;
  const [row] = await tx.query<{ name: string | null }>("SELECT name FROM categories WHERE id = ?", [categoryId]);
  return row?.name?.trim() ? row.name : null;
}

/** The destination store's product: same barcode, else same name and category name, else same name. */
async function findDestinationProduct(source: ProductRow, sourceCategory: string | null, destStoreId: string, tx: Tx): Promise<string | null> {
  const first = async (where: string, params: unknown[]) => {
    const [row] = await tx.query<{ id: string }>(
      `SELECT p.id FROM products p LEFT JOIN categories c ON c.id = p.category_id
        WHERE p._deleted = 0 AND p.store_id = ? AND ${where} ORDER BY p.created_at, p.id LIMIT 1`,
      [destStoreId, ...(params as string[])],
    );
    return row?.id ?? null;
  };
  if (source.barcode) {
    const byBarcode = await first("p.barcode = ?", [source.barcode]);
    if (byBarcode) return byBarcode;
  }
  if (sourceCategory) {
    const byNameAndCategory = await first("LOWER(p.name) = LOWER(?) AND LOWER(c.name) = LOWER(?)", [source.name, sourceCategory]);
    if (byNameAndCategory) return byNameAndCategory;
  }
  return first("LOWER(p.name) = LOWER(?)", [source.name]);
}

async function destinationCategory(name: string, destStoreId: string, tx: Tx): Promise<string> {
  const [existing] = await tx.query<{ id: string }>(
    "SELECT id FROM categories WHERE _deleted = 0 AND (store_id = ? OR store_id IS NULL) AND LOWER(name) = LOWER(?) ORDER BY store_id IS NULL, created_at LIMIT 1",
    [destStoreId, name],
  );
  if (existing) return existing.id;
  return insert("categories", { name, store_id: destStoreId }, { storeId: destStoreId, tx });
}

async function copyProduct(source: ProductRow, sourceCategory: string | null, destStoreId: string, tx: Tx): Promise<string> {
  const copy: Record<string, string | number | null> = {};
  for (const column of COPIED_COLUMNS) copy[column] = (source[column] as string | null | undefined) ?? null;
  return insert(
    "products",
    {
      ...copy,
      selling_price: toNumber(source.selling_price),
      requires_prescription: toNumber(source.requires_prescription),
      is_controlled: toNumber(source.is_controlled),
      base_unit: (source.base_unit as string | null) || "Unit",
      units_per_bulk: toNumber(source.units_per_bulk) || 1,
      category_id: sourceCategory ? await destinationCategory(sourceCategory, destStoreId, tx) : null,
      show_online: 1,
      store_id: destStoreId,
    },
    { storeId: destStoreId, tx },
  );
}

function checkRequest(request: StockTransferRequest): { source: string; dest: string } {
  const source = request.sourceStoreId;
  const dest = request.destStoreId;
  if (!source || !dest) throw new Error(TRANSFER_MESSAGES.storesRequired);
  if (source === dest) throw new Error(TRANSFER_MESSAGES.sameStore);
  if (!Number.isFinite(request.quantity) || request.quantity <= 0) throw new Error(TRANSFER_MESSAGES.quantity);
  return { source, dest };
}

export async function transferStock(request: StockTransferRequest): Promise<StockTransferResult> {
  const needsReview = !checkIsAdmin(request.initiatedByRole);
  const { source, dest } = checkRequest(request);
  const sourceStore = await liveStore(source);
  if (!sourceStore) throw new Error(TRANSFER_MESSAGES.sourceMissing);
  const destStore = await liveStore(dest);
  if (!destStore) throw new Error(TRANSFER_MESSAGES.destinationMissing);
  const quantity = request.quantity;

  return transaction(async (tx) => {
    const [product] = await tx.query<ProductRow>("SELECT * FROM products WHERE id = ? AND _deleted = 0 AND store_id = ?", [request.productId, source]);
    if (!product) throw new Error(TRANSFER_MESSAGES.productMissing);
    const batches = await tx.query<{ id: string; quantity: unknown; cost_price: unknown; expiry_date: string | null }>(
      `SELECT b.id, b.quantity, b.cost_price, b.expiry_date FROM stock_batches b
        WHERE b.product_id = ? AND b.store_id = ? AND ${SELLABLE_SQL} ORDER BY ${FEFO_ORDER_SQL}`,
      [product.id, source],
    );
    const available = batches.reduce((sum, batch) => sum + toNumber(batch.quantity), 0);
    if (available < quantity) {
      throw new Error(`${INSUFFICIENT_TRANSFER_STOCK_PREFIX} only ${available} unit(s) available, requested ${quantity}`);
    }

    const parts: { batchId: string; units: number; cost: number }[] = [];
    let remaining = quantity;
    let totalCost = 0;
    let expiry: string | null = null;
    for (const batch of batches) {
      if (remaining <= 0) break;
      const units = Math.min(toNumber(batch.quantity), remaining);
      const cost = toNumber(batch.cost_price);
      parts.push({ batchId: batch.id, units, cost });
      totalCost += cost * units;
      remaining -= units;
      if (batch.expiry_date && (expiry === null || batch.expiry_date < expiry)) expiry = batch.expiry_date;
    }
    const averageCostPrice = roundMoney(totalCost / quantity);

    const sourceCategory = await categoryName(product.category_id, tx);
    const destProductId = (await findDestinationProduct(product, sourceCategory, dest, tx)) ?? (await copyProduct(product, sourceCategory, dest, tx));

    const transferId = generateId();
    const destBatchId = await insert(
      "stock_batches",
      {
        product_id: destProductId,
        batch_number: `${TRANSFER_BATCH_PREFIX}${transferId.slice(0, 8).toUpperCase()}`,
        expiry_date: expiry,
        quantity: 0,
        cost_price: averageCostPrice,
        is_active: 1,
        store_id: dest,
      },
      { storeId: dest, tx },
    );

    const movementDate = new Date().toISOString();
    const shared = {
      reference_id: transferId,
      reference_type: STOCK_TRANSFER_REFERENCE_TYPE,
      performed_by: request.performedBy,
      movement_date: movementDate,
      status: needsReview ? STOCK_TRANSFER_NEEDS_REVIEW_STATUS : null,
    };
    const reason = request.reason?.trim() || null;
    for (const part of parts) {
      await insert(
        "stock_movements",
        {
          ...shared,
          stock_batch_id: part.batchId,
          product_id: product.id,
          movement_type: MOVEMENT_TYPES.transferOut,
          quantity: -part.units,
          unit_cost: part.cost,
          total_cost: roundMoney(part.cost * part.units),
          reason: reason ?? `Transfer to ${destStore.name ?? ""}`.trim(),
          store_id: source,
        },
        { storeId: source, correlationId: transferId, tx },
      );
    }
    await insert(
      "stock_movements",
      {
        ...shared,
        stock_batch_id: destBatchId,
        product_id: destProductId,
        movement_type: MOVEMENT_TYPES.transferIn,
        quantity,
        unit_cost: averageCostPrice,
        total_cost: roundMoney(averageCostPrice * quantity),
        reason: reason ?? `Transfer from ${sourceStore.name ?? ""}`.trim(),
        store_id: dest,
      },
      { storeId: dest, correlationId: transferId, tx },
    );
    return { transferId, sourceProductId: product.id, destProductId, quantityTransferred: quantity, averageCostPrice };
  });
}

/** Marks the transfer's movements that await review as reviewed; answers how many changed. */
export async function markStockTransferReviewed(transferId: string | null | undefined): Promise<number> {
  if (!transferId) throw new Error(TRANSFER_MESSAGES.referenceRequired);
  return transaction(async (tx) => {
    const movements = await tx.query<{ id: string; store_id: string | null }>(
      "SELECT id, store_id FROM stock_movements WHERE reference_id = ? AND reference_type = ? AND status = ? AND _deleted = 0",
      [transferId, STOCK_TRANSFER_REFERENCE_TYPE, STOCK_TRANSFER_NEEDS_REVIEW_STATUS],
    );
    let changed = 0;
    for (const movement of movements) {
      if (await update("stock_movements", movement.id, { status: STOCK_TRANSFER_REVIEWED_STATUS }, { storeId: movement.store_id, tx })) changed++;
    }
    return changed;
  });
}

export type TransferableProduct = {
  id: string;
  name: string;
  barcode: string | null;
  base_unit: string | null;
  available_quantity: number;
};

/** The store's products with stock in live, active, unexpired batches of that store, by name. */
export async function getTransferableProducts(storeId: string, tx?: Tx): Promise<TransferableProduct[]> {
  const rows = await sqlFor(tx).query<TransferableProduct>(
    `SELECT p.id, p.name, p.barcode, p.base_unit, SUM(b.quantity) AS available_quantity
       FROM products p JOIN stock_batches b ON b.product_id = p.id
      WHERE p._deleted = 0 AND p.store_id = ? AND b.store_id = ? AND b._deleted = 0 AND b.is_active = 1 AND ${NOT_EXPIRED_SQL}
      GROUP BY p.id HAVING SUM(b.quantity) > 0
      ORDER BY p.name`,
    [storeId, storeId],
  );
  return rows.map((row) => ({ ...row, available_quantity: toNumber(row.available_quantity) }));
}

/** Whether an error is the transfer's refusal for too little stock. */
export function isInsufficientTransferStock(error: unknown): boolean {
  return error instanceof Error && error.message.startsWith(INSUFFICIENT_TRANSFER_STOCK_PREFIX);
}
