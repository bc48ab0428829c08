/**
 * Writing an imported product list: every draft matched to a product of the store or made into a
 * new one (with its opening stock brought in by one purchase movement), all in one transaction so
 * a failure keeps nothing; then, when asked, the matched products' stock brought to the file's
 * counts through one recorded count.
 */
import { getActiveStoreId, transaction, type Tx } from "@/data/db";
import { insert, update, type RecordValues } from "@/data/writes";
import { roundMoney } from "@/foundation/money";
import { createSupplier } from "@/procurement/suppliers";
import { getAllActiveBatchesForProduct, getProductStockQuantity } from "@/stock/batches";
import { LEGACY_PRODUCT_IMPORT_REASON, MOVEMENT_TYPES, PRODUCT_IMPORT_REFERENCE_TYPE } from "@/stock/constants";
import { submitStockAudit } from "@/stock/stock-audits";
import { storedName } from "../categories";
import { categoryIdForName, createProduct } from "../product-writes";
import { getSupplierByName } from "../supplier-lookups";
import type { ProductDraft } from "./column-mapping";

export const IMPORT_NEEDS_PERFORMER = "Importing stock for matched products requires a performing user";
export const MISSING_NAME_REASON = "Missing product name";
export const OPENING_STOCK_BATCH = "Opening Stock";
export const OPENING_STOCK_REASON = "Bulk import - opening stock";
const YIELD_EVERY = 25;
const DEFAULT_REORDER_LEVEL = 10;

export interface ImportResult {
  created: number;
  updated: number;
  stockAdjusted: number;
  skipped: { index: number; reason: string }[];
  /** Set when the products were saved but the count that brings their stock to the file failed. */
  stockError?: string;
}

export interface ImportOptions {
  updateStockForMatched?: boolean;
  performedBy?: string | null;
}

export type ImportProgress = (done: number, total: number) => void;

/** A failure of one draft, which ended the import with nothing saved. */
export class ImportRowError extends Error {
  constructor(
    readonly index: number,
    readonly productName: string,
    readonly reason: string,
  ) {
    super(`Row ${index + 1} (${productName}): ${reason}`);
    this.name = "ImportRowError";
  }
}

const yieldToInterface = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

type MatchedProduct = {
  id: string;
};

/**
 * The store's product this draft lands on, read in `tx` so products written earlier in the same
 * import are seen: by barcode first, then by name and category, then by name alone.
 */
export async function findImportMatch(draft: ProductDraft, tx: Tx): Promise<MatchedProduct | null> {
  const storeId = getActiveStoreId();
  const first = async (where: string, params: string[]) =>
    (
      await tx.query<MatchedProduct>(
        `SELECT p.id FROM products p LEFT JOIN categories c ON c.id = p.category_id AND c._deleted = 0
          WHERE p._deleted = 0${storeId ? " AND p.store_id = ?" : ""} AND ${where} ORDER BY p.created_at, p.rowid LIMIT 1`,
        [...(storeId ? [storeId] : []), ...params],
      )
    )[0] ?? null;
  if (draft.barcode) {
    const byBarcode = await first("p.barcode = ?", [draft.barcode]);
    if (byBarcode) return byBarcode;
  }
  const name = storedName(draft.name);
  const category = draft.category?.trim() ?? "";
  if (category === "") return first("p.name = ?", [name]);
  return (await first("p.name = ? AND c.name = ?", [name, storedName(category)])) ?? first("p.name = ? AND c.id IS NULL", [name]);
}

/** Finds or makes a row by name once per import; rows made during the import are remembered too. */
function onceByName(findOrMake: (name: string, tx: Tx) => Promise<string>) {
  const known = new Map<string, string>();
  return async (name: string, tx: Tx): Promise<string> => {
    const key = name.toLowerCase();
    let id = known.get(key);
    if (id === undefined) {
      id = await findOrMake(name, tx);
      known.set(key, id);
    }
    return id;
  };
}

async function importDraft(
  draft: ProductDraft,
  tx: Tx,
  context: {
    categoryId: (name: string, tx: Tx) => Promise<string>;
    supplierId: (name: string, tx: Tx) => Promise<string>;
    performedBy: string | null;
    stockCounts: Map<string, number> | null;
  },
): Promise<"created" | "updated"> {
  const category = draft.category?.trim() ?? "";
  const categoryId = category === "" ? null : await context.categoryId(category, tx);
  const match = await findImportMatch(draft, tx);

  if (match) {
    const changes: RecordValues = { name: draft.name };
    if (categoryId) changes.category_id = categoryId;
    if (draft.sellingPrice !== undefined) changes.selling_price = draft.sellingPrice;
    if (draft.reorderLevel !== undefined) changes.reorder_level = draft.reorderLevel;
    if (draft.barcode) changes.barcode = draft.barcode;
    if (draft.showOnline !== undefined) changes.show_online = draft.showOnline ? 1 : 0;
    await update("products", match.id, changes, { tx });
    if (context.stockCounts && draft.quantity !== undefined) context.stockCounts.set(match.id, draft.quantity);
    if (draft.costPrice !== undefined) {
      const batches = await getAllActiveBatchesForProduct(match.id, tx);
      if (batches.length === 1) await update("stock_batches", batches[0].id, { cost_price: draft.costPrice }, { tx });
    }
    return "updated";
  }

  const productId = await createProduct(
    {
      name: draft.name,
      category_id: categoryId,
      selling_price: draft.sellingPrice ?? 0,
      reorder_level: draft.reorderLevel ?? DEFAULT_REORDER_LEVEL,
      barcode: draft.barcode ?? null,
      show_online: draft.showOnline === false ? 0 : 1,
    },
    tx,
  );
  if (draft.quantity !== undefined && draft.quantity !== 0) {
    const supplier = draft.supplier?.trim() ?? "";
    const cost = draft.costPrice ?? null;
    const batchId = await insert(
      "stock_batches",
      {
        product_id: productId,
        batch_number: OPENING_STOCK_BATCH,
        expiry_date: null,
        quantity: 0,
        cost_price: cost,
        supplier_id: supplier === "" ? null : await context.supplierId(supplier, tx),
        is_active: 1,
      },
      { tx },
    );
    await insert(
      "stock_movements",
      {
        product_id: productId,
        stock_batch_id: batchId,
        movement_type: MOVEMENT_TYPES.purchase,
        quantity: draft.quantity,
        unit_cost: cost,
        total_cost: cost === null ? null : roundMoney(cost * draft.quantity),
        reference_type: PRODUCT_IMPORT_REFERENCE_TYPE,
        reason: OPENING_STOCK_REASON,
        performed_by: context.performedBy,
        movement_date: new Date().toISOString(),
      },
      { tx },
    );
  }
  return "created";
}

/** Brings the remembered products to the file's counts; answers how many differed. */
async function countImportedStock(stockCounts: Map<string, number>, performedBy: string): Promise<number> {
  const items = [];
  let differing = 0;
  for (const [productId, countedQty] of stockCounts) {
    const systemQty = await getProductStockQuantity(productId);
    if (systemQty !== countedQty) differing++;
    items.push({ productId, systemQty, countedQty, reason: LEGACY_PRODUCT_IMPORT_REASON });
  }
  await submitStockAudit(items, performedBy, PRODUCT_IMPORT_REFERENCE_TYPE);
  return differing;
}

/**
 * Imports the drafts in order. Fails with an `ImportRowError` naming the row when any draft cannot
 * be written, and then nothing is kept. A failure of the stock count after the products were saved
 * is answered in `stockError`, beside the counts of what was saved.
 */
export async function importProductRows(
  drafts: readonly ProductDraft[],
  onProgress: ImportProgress = () => {},
  { updateStockForMatched = false, performedBy = null }: ImportOptions = {},
): Promise<ImportResult> {
  if (updateStockForMatched && !performedBy) throw new Error(IMPORT_NEEDS_PERFORMER);
  const stockCounts = updateStockForMatched ? new Map<string, number>() : null;
  const result: ImportResult = { created: 0, updated: 0, stockAdjusted: 0, skipped: [] };
  const context = {
    categoryId: onceByName(async (name, tx) => (await categoryIdForName(name, tx)) as string),
    supplierId: onceByName(async (name, tx) => (await getSupplierByName(name, tx))?.id ?? (await createSupplier({ name }, tx))),
    performedBy: performedBy ?? null,
    stockCounts,
  };

  // The row being written when the transaction failed; the transaction answers with the failing
  // statement's own error, which is then told as this row's reason.
  let failedRow: number | null = null;
  try {
    await transaction(async (tx) => {
      for (let index = 0; index < drafts.length; index++) {
        const draft = drafts[index];
        if (draft.name.trim() === "") {
          result.skipped.push({ index, reason: MISSING_NAME_REASON });
        } else {
          failedRow = index;
          result[await importDraft(draft, tx, context)]++;
          // The draft's writes are pipelined; a read waits for them, so a failure is this row's.
          await tx.query("SELECT 1");
          failedRow = null;
        }
        onProgress(index + 1, drafts.length);
        if ((index + 1) % YIELD_EVERY === 0) await yieldToInterface();
      }
    });
  } catch (error) {
    if (failedRow === null) throw error;
    throw new ImportRowError(failedRow, drafts[failedRow].name, error instanceof Error ? error.message : String(error));
  }

  if (stockCounts && stockCounts.size > 0) {
    try {
      result.stockAdjusted = await countImportedStock(stockCounts, performedBy as string);
    } catch (error) {
      result.stockError = error instanceof Error ? error.message : String(error);
    }
  }
  return result;
}
