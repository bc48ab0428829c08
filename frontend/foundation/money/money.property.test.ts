import { describe, expect, it } from "vitest";
import {
  calculateCartTotals,
  calculateMixedChangeDue,
  calculateSplitShortage,
  roundMoney,
  type DiscountType,
  type PaymentSplit,
} from "./money";

// A small seeded generator so that a failing cart can be replayed from its seed.
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (min: number, max: number) => min + Math.floor(next() * (max - min + 1));
  const pick = <T,>(items: readonly T[]) => items[int(0, items.length - 1)];
  return { next, int, pick };
}

function holds(condition: boolean, rule: string, context: object) {
  if (!condition) expect.fail(`${rule}: ${JSON.stringify(context)}`);
}

const cents = (amount: number) => Math.round(amount * 100);
const VAT_RATES = [0, 5, 7.5, 12.5, 15, 17.5] as const;
const CARTS = 20_000;

describe("random carts", () => {
  it("keeps totals consistent and change exact to the cent", () => {
    const random = generator(20261221);
    for (let n = 0; n < CARTS; n++) {
      const lines = Array.from({ length: random.int(1, 12) }, () => {
        const unitPrice = random.int(0, 2_500_000) / 100;
        const quantity = random.pick([1, 1, 2, 3, 5, 12, 0.5, 2.25]);
        return { subtotal: roundMoney(unitPrice * quantity) };
      });
      const discountType: DiscountType = random.pick(["fixed", "percentage"] as const);
      const discount =
        discountType === "fixed" ? random.int(0, 5_000_000) / 100 : random.pick([0, 5, 10, 12.5, 33.33, 100, 120]);
      const vat = random.pick(VAT_RATES);
      const context = { seed: n, lines, discount, discountType, vat };

      const { subtotal, discountAmount, tax, total } = calculateCartTotals(lines, discount, discountType, vat);
      holds(total >= 0, "total is never negative", context);
      holds(discountAmount <= subtotal, "discount never exceeds the subtotal", context);
      holds(total === roundMoney(subtotal - discountAmount + tax), "total is subtotal less discount plus tax", context);

      const tendered: PaymentSplit[] = Array.from({ length: random.int(1, 4) }, () => ({
        method: random.pick(["cash", "card", "transfer"] as const),
        amount: random.int(0, cents(total) + 500_000) / 100,
      }));
      const shortage = calculateSplitShortage(tendered, total);
      const paidCents = tendered.reduce((sum, split) => sum + cents(split.amount), 0);
      const payment = { ...context, total, tendered, shortage };
      if (paidCents >= cents(total)) {
        holds(shortage.isFullyCovered && shortage.shortageAmount === 0, "a covering split is fully covered", payment);
        holds(cents(shortage.changeDueAmount) === paidCents - cents(total), "change is exact", payment);
        holds(calculateMixedChangeDue(tendered, total) === shortage.changeDueAmount, "both change rules agree", payment);
      } else {
        holds(cents(shortage.shortageAmount) === cents(total) - paidCents, "shortage is exact", payment);
        holds(shortage.changeDueAmount === 0, "no change while short", payment);
      }
    }
  });
});
