import { getStoredUser } from "@/foundation/storage/named-keys";
import { roundMoney } from "@/foundation/money";
import { generateId, transaction } from "@/data/db";
import { insert, type RecordValues } from "@/data/writes";
import { MOVEMENT_TYPES, SALE_REASON, SALE_REFERENCE_TYPE } from "@/stock/constants";

/** A sale line as `createSale` takes it: a `sale_items` row without its sale. */
export type SaleItemInput = RecordValues & { product_id: string; quantity: number; cost_price?: number | null };

function storedUserId(): string | null {
  const user = getStoredUser<{ id?: unknown }>();
  return typeof user?.id === "string" && user.id !== "" ? user.id : null;
}

/**
 * Writes a sale, its lines and one "sale" movement per line in one transaction, every row tagged
 * with the sale id, and answers that id. Each movement recomputes its batch in the same transaction;
 * any failure leaves none of it behind.
 */
export function createSale(sale: RecordValues, items: readonly SaleItemInput[]): Promise<string> {
  const saleId = typeof sale.id === "string" && sale.id !== "" ? sale.id : generateId();
  return transaction(async (tx) => {
    const options = { correlationId: saleId, tx };
    await insert("sales", { ...sale, id: saleId }, options);
    const performedBy = storedUserId();
    for (const item of items) {
      await insert("sale_items", { ...item, sale_id: saleId }, options);
      const quantity = Math.abs(Number(item.quantity) || 0);
      const unitCost = Number(item.cost_price ?? 0) || 0;
      const now = new Date().toISOString();
      await insert(
        "stock_movements",
        {
          id: generateId(),
          product_id: item.product_id,
          stock_batch_id: typeof item.stock_batch_id === "string" ? item.stock_batch_id : null,
          movement_type: MOVEMENT_TYPES.sale,
          quantity: -quantity,
          unit_cost: unitCost,
          total_cost: roundMoney(unitCost * quantity),
          reference_id: saleId,
          reference_type: SALE_REFERENCE_TYPE,
          reason: SALE_REASON,
          performed_by: performedBy,
          movement_date: now,
          created_at: now,
          _version: 1,
          _synced: 0,
          _deleted: 0,
        },
        options,
      );
    }
    return saleId;
  });
}
