/**
 * Owed stock in the database: settling it when a delivery comes in, re-costing the sale lines it
 * paid for, and the reads of what is still owed.
 */
import { getActiveStoreId, query, repeatableId, sqlFor, withTransaction, type SqlParam, type Tx } from "@/data/db";
import { assertWritable, insert, update } from "@/data/writes";
import { logCrash } from "@/foundation/crash-log";
import { roundMoney } from "@/foundation/money";
import {
  ADJUSTMENT_REASON_NOTE_SEPARATOR,
  BACKORDER_REFERENCE_TYPE,
  BACKORDER_SETTLEMENT_REASON,
  BACKORDER_SETTLEMENT_REFERENCE_TYPE,
  MOVEMENT_TYPES,
  SALE_REFERENCE_TYPE,
} from "./constants";
import { roundUnits, toNumber, UNIT_TOLERANCE } from "./ledger";
import {
  deriveSaleStockOwedStatus,
  extraSettlementCost,
  groupOwedMovements,
  openUnits,
  type OwedGroup,
  type OwedMovement,
  type SaleStockOwedStatus,
} from "./owed";

const OWED_TYPES = [BACKORDER_REFERENCE_TYPE, BACKORDER_SETTLEMENT_REFERENCE_TYPE] as const;

/** The product's owed-stock movements, oldest first, grouped per sale. */
async function owedGroupsForProduct(productId: string, tx: Tx | undefined): Promise<OwedGroup[]> {
  const rows = await sqlFor(tx).query<OwedMovement>(
    `SELECT reference_type, reference_id, quantity, unit_cost FROM stock_movements
      WHERE product_id = ? AND _deleted = 0 AND movement_type = ? AND reference_type IN (?, ?)
      ORDER BY movement_date, created_at, id`,
    [productId, MOVEMENT_TYPES.adjustment, ...OWED_TYPES],
  );
  return groupOwedMovements(rows);
}

export interface OpenBackorder {
  saleId: string;
  units: number;
  estimatedUnitCost: number;
}

/** Sales that still owe units of the product, oldest first; a read error reaches the caller. */
async function readOpenBackorders(productId: string, tx: Tx | undefined): Promise<OpenBackorder[]> {
  return (await owedGroupsForProduct(productId, tx))
    .map((group) => ({ saleId: group.saleId, units: openUnits(group), estimatedUnitCost: group.averageOwedCost }))
    .filter((open) => open.units > 0);
}

/** Sales that still owe units of the product, oldest first (read in `tx` when given); empty on a read error. */
export async function getOpenBackordersForProduct(productId: string, tx?: Tx): Promise<OpenBackorder[]> {
  try {
    return await readOpenBackorders(productId, tx);
  } catch {
    return [];
  }
}

type SaleLineCost = {
  id: string;
  quantity: unknown;
  cost_price: unknown;
};

/**
 * The cost each of the sale's lines of a product was sold at, from the line's own `sale`
 * movements, which never change (so re-costing again after a later delivery starts from the same
 * figure). A line is matched to its movements through its batch rows; a line with none falls back
 * to `fallbackCost`.
 */
async function originalLineCosts(
  saleId: string,
  productId: string,
  lines: readonly SaleLineCost[],
  fallbackCost: number,
  tx: Tx,
): Promise<Map<string, number>> {
  const placeholders = lines.map(() => "?").join(", ");
  const batchRows = await tx.query<{ sale_item_id: string; stock_batch_id: string; quantity: unknown }>(
    `SELECT sale_item_id, stock_batch_id, quantity FROM sale_item_batches
      WHERE sale_item_id IN (${placeholders}) AND _deleted = 0 ORDER BY created_at, rowid`,
    lines.map((line) => line.id),
  );
  const movements = await tx.query<{ stock_batch_id: string | null; quantity: unknown; unit_cost: unknown }>(
    `SELECT stock_batch_id, quantity, unit_cost FROM stock_movements
      WHERE reference_id = ? AND reference_type = ? AND movement_type = ? AND product_id = ? AND _deleted = 0
      ORDER BY created_at, rowid`,
    [saleId, SALE_REFERENCE_TYPE, MOVEMENT_TYPES.sale, productId],
  );
  const claimed = new Set<number>();
  const costs = new Map<string, number>();
  for (const line of lines) {
    let units = 0;
    let cost = 0;
    for (const row of batchRows.filter((r) => r.sale_item_id === line.id)) {
      const quantity = toNumber(row.quantity);
      const index = movements.findIndex(
        (m, i) => !claimed.has(i) && m.stock_batch_id === row.stock_batch_id && toNumber(m.quantity) === -quantity,
      );
      if (index < 0) continue;
      claimed.add(index);
      units += quantity;
      cost += quantity * toNumber(movements[index].unit_cost);
    }
    costs.set(line.id, units > 0 ? cost / units : fallbackCost);
  }
  return costs;
}

/**
 * Re-costs the sale's lines of a product after deliveries settled its owed units: each line keeps
 * its own original cost and takes an equal share per unit of what the deliveries cost beyond the
 * owed units' cost, so the lines together cost what the stock really cost. In `tx` when given.
 */
export function recostOwedSaleLines(productId: string, saleId: string, storeId?: string | null, tx?: Tx): Promise<void> {
  return withTransaction(tx, (tx) => recostInTransaction(productId, saleId, storeId ?? null, tx));
}

async function recostInTransaction(productId: string, saleId: string, storeId: string | null, tx: Tx): Promise<void> {
  const group = (await owedGroupsForProduct(productId, tx)).find((g) => g.saleId === saleId);
  if (!group) return;
  const lines = await tx.query<SaleLineCost>(
    "SELECT id, quantity, cost_price FROM sale_items WHERE sale_id = ? AND product_id = ? AND _deleted = 0 ORDER BY created_at, rowid",
    [saleId, productId],
  );
  const totalUnits = lines.reduce((sum, line) => sum + toNumber(line.quantity), 0);
  if (lines.length === 0 || !(totalUnits > 0)) return;
  const extraPerUnit = extraSettlementCost(group) / totalUnits;
  const originals = await originalLineCosts(saleId, productId, lines, group.averageOwedCost, tx);
  for (const line of lines) {
    const cost = roundMoney((originals.get(line.id) as number) + extraPerUnit);
    if (cost !== toNumber(line.cost_price)) {
      await update("sale_items", line.id, { cost_price: cost }, storeId ? { storeId, tx } : { tx });
    }
  }
}

export interface BackorderReceipt {
  poItemId: string;
  alreadyReceived: number;
  productId: string;
  batchId: string;
  receivedUnits: number;
  unitCost: number;
  purchaseOrderId: string;
  performedBy?: string | null;
  movementDate: string;
}

/**
 * Pays owed units of the product out of a delivery, oldest sale first, and answers how many units
 * went to those sales instead of the shelf. The movement ids follow from the receipt, so receiving
 * the same delivery again writes the same rows. Runs inside the receipt's transaction `tx` when
 * given, else in one of its own. A failed read of what is owed fails it (and so the receipt),
 * rather than shelving stock that sales already took.
 */
export function settleBackordersOnReceipt(receipt: BackorderReceipt, tx?: Tx): Promise<number> {
  return withTransaction(tx, async (tx) => {
    let remaining = receipt.receivedUnits;
    for (const open of await readOpenBackorders(receipt.productId, tx)) {
      if (!(remaining > 0)) break;
      const units = Math.min(open.units, remaining);
      remaining = roundUnits(remaining - units);
      await insert("stock_movements", {
        id: repeatableId("po_receipt_backorder_settlement", receipt.poItemId, receipt.alreadyReceived, open.saleId),
        stock_batch_id: receipt.batchId,
        product_id: receipt.productId,
        movement_type: MOVEMENT_TYPES.adjustment,
        quantity: -units,
        unit_cost: receipt.unitCost,
        total_cost: roundMoney(receipt.unitCost * units),
        reference_type: BACKORDER_SETTLEMENT_REFERENCE_TYPE,
        reference_id: open.saleId,
        reason: `${BACKORDER_SETTLEMENT_REASON}${ADJUSTMENT_REASON_NOTE_SEPARATOR}${receipt.purchaseOrderId}`,
        performed_by: receipt.performedBy ?? null,
        movement_date: receipt.movementDate,
      }, { tx });
      await recostOwedSaleLines(receipt.productId, open.saleId, null, tx);
    }
    return roundUnits(receipt.receivedUnits - remaining);
  });
}

export interface OutstandingBackorder {
  productId: string;
  productName: string;
  outstanding: number;
}

/** Units still owed per product (of the given products when a list is given); empty on error. */
export async function getOutstandingBackorders(productIds?: readonly string[] | null): Promise<OutstandingBackorder[]> {
  const storeId = getActiveStoreId();
  const ids = productIds && productIds.length > 0 ? productIds : null;
  const params: SqlParam[] = [MOVEMENT_TYPES.adjustment, ...OWED_TYPES];
  if (storeId) params.push(storeId);
  if (ids) params.push(...ids);
  try {
    const rows = await query<{ productId: string; productName: string; owed: unknown }>(
      `SELECT m.product_id AS productId, p.name AS productName, m.reference_id, SUM(m.quantity) AS owed
         FROM stock_movements m JOIN products p ON p.id = m.product_id
        WHERE m._deleted = 0 AND p._deleted = 0 AND m.movement_type = ? AND m.reference_type IN (?, ?)
          ${storeId ? "AND p.store_id = ?" : ""}
          ${ids ? `AND m.product_id IN (${ids.map(() => "?").join(", ")})` : ""}
        GROUP BY m.product_id, m.reference_id
       HAVING SUM(m.quantity) > ${UNIT_TOLERANCE}
        ORDER BY p.name, m.product_id`,
      params,
    );
    const byProduct = new Map<string, OutstandingBackorder>();
    for (const row of rows) {
      const entry = byProduct.get(row.productId) ?? { productId: row.productId, productName: row.productName, outstanding: 0 };
      entry.outstanding = roundUnits(entry.outstanding + toNumber(row.owed));
      byProduct.set(row.productId, entry);
    }
    return [...byProduct.values()];
  } catch {
    return [];
  }
}

export interface SaleSettlement {
  productId: string;
  productName: string;
  quantity: number;
  unitCost: number;
  purchaseOrderId?: string;
  movementDate: string | null;
}

export interface OwedAmounts {
  originallyOwed: number;
  settled: number;
  outstanding: number;
}

export interface SaleStockReconciliation extends OwedAmounts {
  status: SaleStockOwedStatus;
  settlements: SaleSettlement[];
  byProduct: Record<string, OwedAmounts>;
}

type OwedMovementRow = {
  product_id: string;
  product_name: string | null;
  reference_type: string;
  quantity: unknown;
  unit_cost: unknown;
  reason: string | null;
  movement_date: string | null;
};

function emptyReconciliation(): SaleStockReconciliation {
  return { originallyOwed: 0, settled: 0, outstanding: 0, status: "none", settlements: [], byProduct: {} };
}

/** What the sale owed in stock, what deliveries have paid and from which orders. */
export async function getSaleStockReconciliation(saleId: string): Promise<SaleStockReconciliation> {
  let rows: OwedMovementRow[];
  try {
    rows = await query<OwedMovementRow>(
      `SELECT m.product_id, p.name AS product_name, m.reference_type, m.quantity, m.unit_cost, m.reason, m.movement_date
         FROM stock_movements m LEFT JOIN products p ON p.id = m.product_id
        WHERE m.reference_id = ? AND m.movement_type = ? AND m.reference_type IN (?, ?) AND COALESCE(m._deleted, 0) = 0
        ORDER BY m.movement_date, m.created_at`,
      [saleId, MOVEMENT_TYPES.adjustment, ...OWED_TYPES],
    );
  } catch {
    return emptyReconciliation();
  }
  const result = emptyReconciliation();
  const amounts = (productId: string) => (result.byProduct[productId] ??= { originallyOwed: 0, settled: 0, outstanding: 0 });
  for (const row of rows) {
    const quantity = toNumber(row.quantity);
    const product = amounts(row.product_id);
    if (row.reference_type === BACKORDER_REFERENCE_TYPE) {
      result.originallyOwed += quantity;
      product.originallyOwed += quantity;
      continue;
    }
    result.settled += Math.abs(quantity);
    product.settled += Math.abs(quantity);
    const separator = row.reason?.indexOf(ADJUSTMENT_REASON_NOTE_SEPARATOR) ?? -1;
    result.settlements.push({
      productId: row.product_id,
      productName: row.product_name ?? "",
      quantity: Math.abs(quantity),
      unitCost: toNumber(row.unit_cost),
      ...(separator >= 0 ? { purchaseOrderId: (row.reason as string).slice(separator + ADJUSTMENT_REASON_NOTE_SEPARATOR.length) } : {}),
      movementDate: row.movement_date,
    });
  }
  for (const product of Object.values(result.byProduct)) {
    product.originallyOwed = roundUnits(product.originallyOwed);
    product.settled = roundUnits(product.settled);
    product.outstanding = roundUnits(Math.max(0, product.originallyOwed - product.settled));
  }
  result.originallyOwed = roundUnits(result.originallyOwed);
  result.settled = roundUnits(result.settled);
  result.outstanding = roundUnits(Math.max(0, result.originallyOwed - result.settled));
  result.status = deriveSaleStockOwedStatus(result.originallyOwed, result.settled);
  return result;
}

/** Rows of a pulled page that may change what a sale's lines cost. */
export interface PulledRecostRow {
  saleId: string;
  productId: string;
  /** True for a pulled settlement movement, false for a pulled sale line. */
  settlement: boolean;
}

type PulledRow = Record<string, unknown>;

/** Collects from one pulled page the settlement movements and the sale lines to re-cost later. */
export function keepPulledRecostRows(page: { changes?: Record<string, PulledRow[] | undefined> | null }, collector: PulledRecostRow[]): void {
  for (const row of page.changes?.stock_movements ?? []) {
    if (row.reference_type === BACKORDER_SETTLEMENT_REFERENCE_TYPE && typeof row.reference_id === "string" && typeof row.product_id === "string") {
      collector.push({ saleId: row.reference_id, productId: row.product_id, settlement: true });
    }
  }
  for (const row of page.changes?.sale_items ?? []) {
    if (typeof row.sale_id === "string" && typeof row.product_id === "string") {
      collector.push({ saleId: row.sale_id, productId: row.product_id, settlement: false });
    }
  }
}

const SALE_ID_CHUNK = 500;

/**
 * After a pull, re-costs every (sale, product) that a pulled settlement touched, or whose pulled
 * sale line has a settlement here already, in the pull's transaction `tx` when given. Never throws:
 * a failure goes to the crash log and the pull goes on.
 */
export async function recostSalesTouchedByPull(rows: readonly PulledRecostRow[], storeId: string | null, tx?: Tx): Promise<void> {
  try {
    assertWritable();
  } catch {
    return; // a read-only inspection session writes nothing
  }
  try {
    await withTransaction(tx, async (tx) => {
      const pairs = new Map<string, { saleId: string; productId: string }>();
      const add = (saleId: string, productId: string) => pairs.set(`${saleId}\u0000${productId}`, { saleId, productId });
      for (const row of rows) if (row.settlement) add(row.saleId, row.productId);
      const lines = rows.filter((row) => !row.settlement);
      const saleIds = [...new Set(lines.map((row) => row.saleId))];
      const settled = new Set<string>();
      for (let i = 0; i < saleIds.length; i += SALE_ID_CHUNK) {
        const chunk = saleIds.slice(i, i + SALE_ID_CHUNK);
        const found = await tx.query<{ reference_id: string; product_id: string }>(
          `SELECT DISTINCT reference_id, product_id FROM stock_movements
            WHERE reference_type = ? AND _deleted = 0 AND reference_id IN (${chunk.map(() => "?").join(", ")})`,
          [BACKORDER_SETTLEMENT_REFERENCE_TYPE, ...chunk],
        );
        for (const row of found) settled.add(`${row.reference_id}\u0000${row.product_id}`);
      }
      for (const row of lines) if (settled.has(`${row.saleId}\u0000${row.productId}`)) add(row.saleId, row.productId);
      for (const { saleId, productId } of pairs.values()) await recostOwedSaleLines(productId, saleId, storeId, tx);
    });
  } catch (error) {
    await logCrash(error, false, { area: "sync-pull-recost" });
  }
}
