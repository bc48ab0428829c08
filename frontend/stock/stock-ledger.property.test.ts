import { afterEach, expect, it, onTestFailed } from "vitest";
import { query } from "@/data/db";
import type { TestDatabase } from "@/data/testing/test-database";
import { insert, softDelete } from "@/data/writes";
import { recordReturnDisposition, recordSaleItemStock, settleBackordersOnReceipt } from ".";
import { NOT_EXPIRED_SQL, utcDate } from "./fefo";
import { addProduct, closeShop, daysFromToday, openShop, receiveBatch, setMovementLogComplete } from "./test-fixtures";

let test: TestDatabase | undefined;
afterEach(() => closeShop(test));

/** A small seeded generator, so a failing run can be replayed. */
function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  return { int: (min: number, max: number) => min + Math.floor(next() * (max - min + 1)), pick: <T>(list: readonly T[]) => list[Math.floor(next() * list.length)] };
}

async function ledgerMismatches() {
  return query(
    `SELECT b.id, b.quantity, MAX(0, COALESCE((SELECT SUM(m.quantity) FROM stock_movements m WHERE m.stock_batch_id = b.id AND m._deleted = 0), 0)) AS log
       FROM stock_batches b WHERE b.quantity <> log`,
  );
}

async function sellableStock(productId: string) {
  const batches = await query<{ id: string; quantity: number; fresh: number }>(
    `SELECT b.id, b.quantity, ${NOT_EXPIRED_SQL} AS fresh FROM stock_batches b WHERE b.product_id = ? AND b._deleted = 0 AND b.is_active = 1`,
    [productId],
  );
  return {
    sellable: batches.filter((b) => b.fresh === 1).reduce((sum, b) => sum + Math.max(0, Number(b.quantity)), 0),
    expired: new Set(batches.filter((b) => b.fresh !== 1).map((b) => b.id)),
  };
}

it("keeps every batch equal to its live log through receipts, sales, returns, losses and withdrawals, and never sells expired stock while sellable stock is left", async () => {
  test = await openShop("host");
  await setMovementLogComplete(true);
  // Every draw comes from this seed, the database's included (it picks from ordered rows).
  const seed = 20261221;
  const rng = random(seed);
  const products = [];
  for (let i = 0; i < 4; i++) products.push(await addProduct(`product ${i}`));
  // A product that only ever receives stock that has expired, so sales take expired stock.
  const shortDated = await addProduct("short-dated product");
  products.push(shortDated);
  const lines: Array<{ id: string; saleId: string; productId: string; quantity: number; returned: number }> = [];
  let sales = 0;
  let receipts = 0;
  let step = 0;
  const checked = { ledgerMatches: 0, expiredTakenOnlyWhenShort: 0 };
  onTestFailed(() => console.error(`replay with seed ${seed}; failed at step ${step}; expectations checked so far:`, checked));
  const pickRow = async (sql: string, params: Parameters<typeof query>[1]) => {
    const rows = await query<{ id: string }>(sql, params);
    return rows.length > 0 ? rng.pick(rows) : undefined;
  };

  for (; step < 3000; step++) {
    const productId = rng.pick(products);
    const op = rng.int(0, 9);
    if (op <= 2) {
      const units = rng.int(1, 12);
      const expired = [daysFromToday(-rng.int(1, 30)), utcDate()];
      const expiry = rng.pick(productId === shortDated ? expired : [null, "", daysFromToday(rng.int(1, 400)), ...expired]);
      const batchId = await receiveBatch(productId, { units, expiry, cost: rng.int(50, 150) });
      if (rng.int(0, 1) === 0) {
        receipts++;
        await settleBackordersOnReceipt({
          poItemId: `poi-${receipts}`,
          alreadyReceived: 0,
          productId,
          batchId,
          receivedUnits: units,
          unitCost: 120,
          purchaseOrderId: `po-${receipts}`,
          movementDate: new Date().toISOString(),
        });
      }
    } else if (op <= 6) {
      const saleId = `S${++sales}`;
      const quantity = rng.int(1, 8);
      const before = await sellableStock(productId);
      await insert("sales", { id: saleId, transaction_number: `TXN-${saleId}`, subtotal: 0, total_amount: 0 });
      const id = await recordSaleItemStock({
        saleId,
        productId,
        quantity,
        unitPrice: 200,
        costPrice: 100,
        subtotal: 200 * quantity,
        recordShortfallAsOwed: rng.int(0, 1) === 1,
      });
      lines.push({ id, saleId, productId, quantity, returned: 0 });
      const used = await query<{ stock_batch_id: string }>("SELECT stock_batch_id FROM sale_item_batches WHERE sale_item_id = ?", [id]);
      if (used.some((row) => before.expired.has(row.stock_batch_id))) {
        expect(before.sellable).toBeLessThan(quantity);
        checked.expiredTakenOnlyWhenShort++;
      }
    } else if (op <= 8 && lines.length > 0) {
      const line = rng.pick(lines);
      if (line.returned >= line.quantity) continue;
      const units = rng.int(1, line.quantity - line.returned);
      line.returned += units;
      const returnId = `R${step}`;
      await insert("returns", { id: returnId, sale_id: line.saleId, user_id: "cashier-1" });
      await recordReturnDisposition({
        saleItemId: line.id,
        returnQuantity: units,
        discardQuantity: rng.int(0, units),
        productId: line.productId,
        costPrice: 100,
        returnId,
        saleId: line.saleId,
      });
    } else if (rng.int(0, 1) === 0) {
      const batch = await pickRow("SELECT id FROM stock_batches WHERE product_id = ? ORDER BY id", [productId]);
      if (!batch) continue;
      await insert("stock_movements", { stock_batch_id: batch.id, product_id: productId, movement_type: "adjustment", quantity: -rng.int(1, 3), reason: "Damage" });
    } else {
      // Withdraw a movement, as an undone adjustment or a deleted receipt would.
      const movement = await pickRow(
        "SELECT id FROM stock_movements WHERE product_id = ? AND _deleted = 0 AND stock_batch_id IS NOT NULL ORDER BY id",
        [productId],
      );
      if (movement) await softDelete("stock_movements", movement.id);
    }
    if (step % 500 === 0) {
      expect(await ledgerMismatches()).toEqual([]);
      checked.ledgerMatches++;
    }
  }
  expect(await ledgerMismatches()).toEqual([]);
  // The generator reaches every expectation, or the test says which it never checked.
  expect(checked.expiredTakenOnlyWhenShort, "sales that took expired stock").toBeGreaterThan(0);
}, 120_000);
