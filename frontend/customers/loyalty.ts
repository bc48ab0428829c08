/**
 * The loyalty program's arithmetic at the till: points earned by a sale (earn rate times the tier
 * the customer's spend has reached), points due to expire (12 months after earning, oldest first)
 * and the sale's points step, which runs inside the sale's transaction.
 */
import { subMonths } from "date-fns";
import { query, sqlFor, type Tx } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { insert, update } from "@/data/writes";
import { getCustomerTotalSpent } from "./credit-accounts";
import { InsufficientLoyaltyPointsError, LoyaltyRedemptionBelowMinimumError } from "./loyalty-errors";

/** A reward must cost at least this many points to be redeemed. */
export const MIN_REDEMPTION_POINTS = 100;
export const POINTS_EXPIRY_MONTHS = 12;
/** Points per unit of currency when the store has not set a rate. */
export const DEFAULT_POINTS_PER_CURRENCY = 0.01;

export type LoyaltyTier = {
  id: string;
  name: string;
  min_spend: number;
  points_multiplier: number;
  /** JSON array of texts. */
  benefits?: string | null;
  color?: string | null;
  sort_order?: number | null;
};

export type LoyaltyReward = {
  id: string;
  label: string;
  points_cost: number;
  discount_value: number;
  description: string | null;
  icon_key: string | null;
  is_active: number;
  sort_order: number | null;
};

export type LoyaltyLedgerRow = {
  points: number;
  type: string;
  created_at: string | null;
};

/** The reward applied to the cart, as the cart store keeps it. */
export interface SaleReward {
  id: string;
  pointsCost: number;
}

/** The active store's live tiers, lowest threshold first. */
export async function getLoyaltyTiers(): Promise<LoyaltyTier[]> {
  const store = activeStoreFilter("t");
  const rows = await query<LoyaltyTier>(
    `SELECT t.* FROM loyalty_tiers t WHERE t._deleted = 0${store.sql} ORDER BY t.min_spend ASC`,
    store.params,
  );
  return rows.map((row) => ({ ...row, min_spend: Number(row.min_spend) || 0, points_multiplier: Number(row.points_multiplier) || 0 }));
}

/** The active store's live rewards, by sort order then cost. */
export async function getLoyaltyRedemptionOptions(): Promise<LoyaltyReward[]> {
  const store = activeStoreFilter("o");
  const rows = await query<LoyaltyReward>(
    `SELECT o.* FROM loyalty_redemption_options o WHERE o._deleted = 0${store.sql} ORDER BY o.sort_order ASC, o.points_cost ASC`,
    store.params,
  );
  return rows.map((row) => ({ ...row, points_cost: Number(row.points_cost) || 0, discount_value: Number(row.discount_value) || 0 }));
}

export function getCustomerLoyaltyPoints(customerId: string, tx?: Tx): Promise<{ id: string; loyalty_points: number }[]> {
  return sqlFor(tx).query("SELECT id, loyalty_points FROM customers WHERE id = ?", [customerId]);
}

/** The customer's live ledger rows, oldest first; read in `tx` when given. */
export function getCustomerLoyaltyLedger(customerId: string, tx?: Tx): Promise<LoyaltyLedgerRow[]> {
  return sqlFor(tx).query<LoyaltyLedgerRow>(
    "SELECT points, type, created_at FROM loyalty_transactions WHERE customer_id = ? AND _deleted = 0 ORDER BY created_at ASC, rowid ASC",
    [customerId],
  );
}

/** The multiplier of the highest tier the spend reaches; 1 when none does. */
export function tierMultiplier(tiers: readonly LoyaltyTier[], spent: number): number {
  let best: LoyaltyTier | null = null;
  for (const tier of tiers) if (tier.min_spend <= spent && (!best || tier.min_spend > best.min_spend)) best = tier;
  return best ? best.points_multiplier : 1;
}

/**
 * The points a sale of `total` earns: none without a customer or with the program off; else the
 * rate times the tier multiplier of the customer's spend before this sale, rounded down.
 */
export async function calculateEarnedPoints(
  customer: { id: string } | null | undefined,
  programOn: boolean,
  total: number,
  pointsPerCurrency: number | null | undefined,
): Promise<number> {
  if (!customer || !programOn) return 0;
  const rate = pointsPerCurrency ?? DEFAULT_POINTS_PER_CURRENCY;
  const [tiers, spent] = await Promise.all([getLoyaltyTiers(), getCustomerTotalSpent(customer.id)]);
  return Math.max(0, Math.floor(total * rate * tierMultiplier(tiers, spent)));
}

function timeOf(row: LoyaltyLedgerRow): number | null {
  if (!row.created_at) return null;
  const time = Date.parse(row.created_at);
  return Number.isNaN(time) ? null : time;
}

/**
 * The points due to expire: the ledger is replayed as lots, each spend taken from the oldest lots
 * first; what remains of lots earned before the cut-off expires, at most the balance.
 */
export function calculateExpiringPoints(
  ledger: readonly LoyaltyLedgerRow[],
  balance: number,
  now: Date = new Date(),
  windowMonths: number = POINTS_EXPIRY_MONTHS,
): number {
  if (ledger.length === 0 || balance <= 0 || windowMonths <= 0) return 0;
  const cutoff = subMonths(now, windowMonths).getTime();
  const dated = ledger.map((row) => ({ row, time: timeOf(row) }));
  // Undated rows go last, in their order; Array.prototype.sort is stable.
  dated.sort((a, b) => (a.time === null ? (b.time === null ? 0 : 1) : b.time === null ? -1 : a.time - b.time));

  const lots: { points: number; time: number | null }[] = [];
  for (const { row, time } of dated) {
    const points = Number(row.points) || 0;
    if (points > 0) {
      lots.push({ points, time });
      continue;
    }
    let spend = Math.abs(points);
    while (spend > 0 && lots.length > 0) {
      const taken = Math.min(spend, lots[0].points);
      lots[0].points -= taken;
      spend -= taken;
      if (lots[0].points <= 0) lots.shift();
    }
  }
  let old = 0;
  for (const lot of lots) if (lot.time !== null && lot.time < cutoff) old += lot.points;
  return Math.min(Math.floor(old), Math.floor(balance));
}

/**
 * The sale's points step, run inside the sale's transaction `tx` after its lines and credit: checks the
 * reward against the unexpired points, writes the new balance and the ledger rows (expired, earned,
 * redeemed). Throws the redemption errors, which undo the whole sale.
 */
export async function applySaleLoyalty(
  customer: { id: string } | null | undefined,
  programOn: boolean,
  earnedPoints: number,
  reward: SaleReward | null | undefined,
  saleId: string,
  correlationId: string,
  tx?: Tx,
): Promise<void> {
  if (!customer || !programOn || (earnedPoints <= 0 && !reward)) return;
  const [points] = await getCustomerLoyaltyPoints(customer.id, tx);
  const balance = Number(points?.loyalty_points ?? 0) || 0;
  const expiring = calculateExpiringPoints(await getCustomerLoyaltyLedger(customer.id, tx), balance);
  const unexpired = Math.max(0, balance - expiring);

  const cost = reward ? Number(reward.pointsCost) || 0 : 0;
  if (reward) {
    if (cost <= 0) throw new LoyaltyRedemptionBelowMinimumError("This reward has no points cost to redeem");
    if (cost < MIN_REDEMPTION_POINTS) {
      throw new LoyaltyRedemptionBelowMinimumError(`Rewards must cost at least ${MIN_REDEMPTION_POINTS} points to redeem`);
    }
    if (unexpired < cost) {
      throw new InsufficientLoyaltyPointsError(`Customer only has ${unexpired} unexpired points — this reward costs ${cost}`);
    }
  }

  const entry = await setPointsBalance(customer.id, unexpired + earnedPoints - cost, saleId, { correlationId, tx });
  if (expiring > 0) await entry(-expiring, "expired");
  if (earnedPoints > 0) await entry(earnedPoints, "earned");
  if (reward) await entry(-cost, "redeemed");
}

/**
 * Writes the customer's new points balance, never below 0, and answers the writer of the ledger
 * rows that explain it, all tagged with `transactionId` (a sale's or a return's) and one time.
 */
async function setPointsBalance(
  customerId: string,
  balance: number,
  transactionId: string,
  options: { correlationId: string; tx?: Tx },
): Promise<(points: number, type: string) => Promise<string>> {
  await update("customers", customerId, { loyalty_points: Math.max(0, balance) }, options);
  const now = new Date().toISOString();
  return (points, type) =>
    insert("loyalty_transactions", { customer_id: customerId, points, type, transaction_id: transactionId, created_at: now }, options);
}

type ReturnedSale = {
  customer_id: string | null;
  subtotal: number | null;
  points_earned: number | null;
  points_redeemed: number | null;
};

/**
 * A return's points step, run inside the return's transaction `tx` after its `return_items` rows are
 * written. Works on the sale's cumulative returned share, so that several part returns together take
 * back exactly what the sale earned and give back exactly what it redeemed: this return moves
 * floor(points x cumulative share) less what the sale's earlier returns already moved, and the
 * whole remainder once nothing is left to return. Returned services do not count.
 */
export async function reverseReturnLoyalty(
  saleId: string,
  returnId: string,
  options: { fullyReturned: boolean; correlationId?: string | null },
  tx: Tx,
): Promise<void> {
  const [sale] = await tx.query<ReturnedSale>(
    "SELECT customer_id, subtotal, points_earned, points_redeemed FROM sales WHERE id = ?",
    [saleId],
  );
  if (!sale?.customer_id) return;
  const [moved] = await tx.query<{ value: number | null; taken: number | null; given: number | null }>(
    `SELECT
       (SELECT SUM(ri.unit_price * ri.quantity) FROM return_items ri JOIN returns r ON r.id = ri.return_id
         WHERE r.sale_id = ? AND (r._deleted = 0 OR r._deleted IS NULL) AND ri._deleted = 0) AS value,
       (SELECT -SUM(lt.points) FROM loyalty_transactions lt JOIN returns r ON r.id = lt.transaction_id
         WHERE r.sale_id = ? AND r.id <> ? AND lt.type = 'earned' AND lt.points < 0 AND lt._deleted = 0) AS taken,
       (SELECT SUM(lt.points) FROM loyalty_transactions lt JOIN returns r ON r.id = lt.transaction_id
         WHERE r.sale_id = ? AND r.id <> ? AND lt.type = 'redeemed' AND lt.points > 0 AND lt._deleted = 0) AS given`,
    [saleId, saleId, returnId, saleId, returnId],
  );
  const subtotal = Number(sale.subtotal) || 0;
  const share = subtotal > 0 ? Math.min(1, (Number(moved?.value) || 0) / subtotal) : 0;
  const due = (points: number | null, already: number | null) => {
    const total = Math.max(0, Number(points) || 0);
    const before = Number(already) || 0;
    const target = options.fullyReturned ? total : Math.floor(total * share);
    return Math.max(0, Math.min(target, total) - before);
  };
  const takenBack = due(sale.points_earned, moved?.taken ?? 0);
  const givenBack = due(sale.points_redeemed, moved?.given ?? 0);
  if (takenBack <= 0 && givenBack <= 0) return;

  const [points] = await getCustomerLoyaltyPoints(sale.customer_id, tx);
  const balance = Number(points?.loyalty_points ?? 0) || 0;
  const entry = await setPointsBalance(sale.customer_id, balance + givenBack - takenBack, returnId, {
    correlationId: options.correlationId ?? returnId,
    tx,
  });
  if (takenBack > 0) await entry(-takenBack, "earned");
  if (givenBack > 0) await entry(givenBack, "redeemed");
}
