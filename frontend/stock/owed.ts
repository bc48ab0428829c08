/**
 * Owed stock in memory: the state of a sale's owed units, the open owed units per sale, and the
 * cost a sale line ends at once its owed units were delivered. The database side is backorders.ts.
 */
import { BACKORDER_REFERENCE_TYPE, BACKORDER_SETTLEMENT_REFERENCE_TYPE } from "./constants";
import { roundUnits, toNumber, UNIT_TOLERANCE } from "./ledger";

export type SaleStockOwedStatus = "none" | "open" | "partial" | "settled";

export function deriveSaleStockOwedStatus(originallyOwed: number, settled: number): SaleStockOwedStatus {
  if (originallyOwed <= UNIT_TOLERANCE) return "none";
  const outstanding = Math.max(0, originallyOwed - settled);
  if (outstanding <= UNIT_TOLERANCE) return "settled";
  if (Math.abs(outstanding - originallyOwed) <= UNIT_TOLERANCE) return "open";
  return "partial";
}

/** An owed-stock movement as read from the ledger, oldest first. */
export type OwedMovement = {
  reference_type: string;
  reference_id: string;
  quantity: number;
  unit_cost: number | null;
};

export interface Settlement {
  units: number;
  unitCost: number;
}

/** One sale's owed stock of one product. */
export interface OwedGroup {
  saleId: string;
  owed: number;
  /** Average cost of the owed units, as they were sold. */
  averageOwedCost: number;
  settlements: Settlement[];
}

/**
 * Groups owed-stock movements by sale, in the order of each sale's first owed row. Sales with
 * settlements but no owed row are left out: there is nothing they could settle.
 */
export function groupOwedMovements(movements: readonly OwedMovement[]): OwedGroup[] {
  const groups = new Map<string, { owed: number; owedCost: number; settlements: Settlement[] }>();
  const order: string[] = [];
  const early = new Map<string, Settlement[]>();
  for (const movement of movements) {
    const quantity = toNumber(movement.quantity);
    const saleId = movement.reference_id;
    if (movement.reference_type === BACKORDER_REFERENCE_TYPE) {
      let group = groups.get(saleId);
      if (!group) {
        group = { owed: 0, owedCost: 0, settlements: early.get(saleId) ?? [] };
        groups.set(saleId, group);
        order.push(saleId);
      }
      group.owed += quantity;
      group.owedCost += quantity * toNumber(movement.unit_cost);
    } else if (movement.reference_type === BACKORDER_SETTLEMENT_REFERENCE_TYPE) {
      const settlement = { units: Math.abs(quantity), unitCost: toNumber(movement.unit_cost) };
      const group = groups.get(saleId);
      if (group) group.settlements.push(settlement);
      else early.set(saleId, [...(early.get(saleId) ?? []), settlement]);
    }
  }
  return order.map((saleId) => {
    const group = groups.get(saleId)!;
    return {
      saleId,
      owed: group.owed,
      averageOwedCost: group.owed > 0 ? group.owedCost / group.owed : 0,
      settlements: group.settlements,
    };
  });
}

export function openUnits(group: OwedGroup): number {
  return roundUnits(group.owed - group.settlements.reduce((sum, s) => sum + s.units, 0));
}

/**
 * Extra cost the deliveries added over what the owed units were sold at: each settlement pays
 * for at most the owed units still unpaid, and a settlement without a cost adds nothing.
 */
export function extraSettlementCost(group: OwedGroup): number {
  let left = group.owed;
  let extra = 0;
  for (const settlement of group.settlements) {
    const units = Math.min(settlement.units, left);
    left -= units;
    if (settlement.unitCost > 0) extra += units * (settlement.unitCost - group.averageOwedCost);
  }
  return extra;
}
