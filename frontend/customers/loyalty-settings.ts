/**
 * The loyalty program's configuration: the default tiers and rewards (shown when a store has none,
 * written once per store), the values the tier and reward editors save, and the earn rate field.
 */
import { getActiveStoreId, repeatableId, transaction } from "@/data/db";
import { insert, softDelete, update } from "@/data/writes";
import type { LoyaltyReward, LoyaltyTier } from "./loyalty";

export const TIER_COLORS = ["bg-amber-600", "bg-gray-400", "bg-yellow-500", "bg-purple-600", "bg-sky-600", "bg-emerald-600"] as const;
export const REWARD_ICONS = ["tag", "truck", "gift", "star", "percent"] as const;
export const DEFAULT_CURRENCY_SYMBOL = "₦";

export interface TierDefinition {
  name: string;
  min_spend: number;
  points_multiplier: number;
  benefits: string[];
  color: string;
  sort_order: number;
}

export interface RewardDefinition {
  label: string;
  points_cost: number;
  discount_value: number;
  description: string;
  icon_key: string;
  is_active: number;
  sort_order: number;
}

export const DEFAULT_LOYALTY_TIERS: readonly TierDefinition[] = [
  { name: "Bronze", min_spend: 0, points_multiplier: 1, benefits: ["Basic rewards", "Birthday discount 5%"], color: "bg-amber-600", sort_order: 0 },
  {
    name: "Silver",
    min_spend: 100000,
    points_multiplier: 1.5,
    benefits: ["Enhanced rewards", "Birthday discount 10%", "Priority support"],
    color: "bg-gray-400",
    sort_order: 1,
  },
  {
    name: "Gold",
    min_spend: 300000,
    points_multiplier: 2,
    benefits: ["Premium rewards", "Birthday discount 15%", "Exclusive offers"],
    color: "bg-yellow-500",
    sort_order: 2,
  },
  {
    name: "Platinum",
    min_spend: 500000,
    points_multiplier: 3,
    benefits: ["VIP rewards", "Birthday discount 20%", "Personal specialist", "Early access"],
    color: "bg-purple-600",
    sort_order: 3,
  },
];

export function defaultLoyaltyRewards(symbol: string = DEFAULT_CURRENCY_SYMBOL): RewardDefinition[] {
  return [
    { label: `${symbol}500 Discount`, points_cost: 500, discount_value: 500, description: `Get ${symbol}500 off your next purchase`, icon_key: "tag", is_active: 1, sort_order: 0 },
    { label: `${symbol}1,000 Discount`, points_cost: 900, discount_value: 1000, description: `Get ${symbol}1,000 off your next purchase`, icon_key: "tag", is_active: 1, sort_order: 1 },
    { label: "Free Delivery", points_cost: 200, discount_value: 0, description: "Free delivery on your next order", icon_key: "truck", is_active: 1, sort_order: 2 },
  ];
}

/** The benefits of a stored tier: its JSON list, or none when the text is not one. */
export function tierBenefits(tier: Pick<LoyaltyTier, "benefits">): string[] {
  if (!tier.benefits) return [];
  try {
    const parsed: unknown = JSON.parse(tier.benefits);
    return Array.isArray(parsed) ? parsed.filter((item): item is string => typeof item === "string") : [];
  } catch {
    return [];
  }
}

/**
 * The tiers the loyalty tab shows: the stored ones by minimum spend, else the defaults (not
 * stored), whose Platinum benefit names a shopping assistant outside pharmacies.
 */
export function displayedLoyaltyTiers(stored: readonly LoyaltyTier[], storeType: string): TierDefinition[] {
  if (stored.length > 0) {
    return [...stored]
      .sort((a, b) => a.min_spend - b.min_spend)
      .map((tier) => ({
        name: tier.name,
        min_spend: tier.min_spend,
        points_multiplier: tier.points_multiplier,
        benefits: tierBenefits(tier),
        color: tier.color || "bg-gray-400",
        sort_order: Number(tier.sort_order) || 0,
      }));
  }
  return DEFAULT_LOYALTY_TIERS.map((tier) =>
    tier.name === "Platinum" && storeType !== "pharmacy"
      ? { ...tier, benefits: tier.benefits.map((benefit) => (benefit === "Personal specialist" ? "Shopping assistant" : benefit)) }
      : { ...tier, benefits: [...tier.benefits] },
  );
}

/** The rewards the loyalty tab shows: the active stored ones, else the defaults (not stored). */
export function displayedLoyaltyRewards(stored: readonly LoyaltyReward[], symbol: string = DEFAULT_CURRENCY_SYMBOL): (LoyaltyReward | RewardDefinition)[] {
  const active = stored.filter((reward) => Number(reward.is_active) === 1);
  return active.length > 0 ? active : defaultLoyaltyRewards(symbol);
}

/**
 * Writes the default tiers and rewards once for the active store, in one transaction: the tiers
 * only when the store has none, the rewards likewise, and the seeded mark in any case. Their ids
 * come from the store and the default's name (a reward's: its place in the list), so two tills
 * seeding before they sync write the same rows.
 */
export async function ensureLoyaltyDefaultsSeeded(userId: string | null, symbol: string = DEFAULT_CURRENCY_SYMBOL): Promise<void> {
  const storeId = getActiveStoreId();
  if (!storeId) return;
  await transaction(async (tx) => {
    const [store] = await tx.query<{ loyalty_defaults_seeded_at: string | null }>(
      "SELECT loyalty_defaults_seeded_at FROM stores WHERE id = ?",
      [storeId],
    );
    if (!store || store.loyalty_defaults_seeded_at) return;
    const count = async (table: string) =>
      Number((await tx.query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table} WHERE store_id = ? AND _deleted = 0`, [storeId]))[0]?.n ?? 0);
    const options = { storeId, tx };
    if ((await count("loyalty_tiers")) === 0) {
      for (const tier of DEFAULT_LOYALTY_TIERS) {
        await insert(
          "loyalty_tiers",
          { ...tier, id: repeatableId("loyalty_tier", storeId, tier.name), benefits: JSON.stringify(tier.benefits), user_id: userId },
          options,
        );
      }
    }
    if ((await count("loyalty_redemption_options")) === 0) {
      for (const [position, reward] of defaultLoyaltyRewards(symbol).entries()) {
        await insert("loyalty_redemption_options", { ...reward, id: repeatableId("loyalty_reward", storeId, position), user_id: userId }, options);
      }
    }
    await update("stores", storeId, { loyalty_defaults_seeded_at: new Date().toISOString() }, options);
  });
}

export type FormResult<T> = { ok: true; values: T } | { ok: false; error: string };

export const TIER_NAME_REQUIRED = "Tier name is required";
export const TIER_NEGATIVE_MESSAGE = "Multiplier and minimum spend can't be negative";
export const REWARD_LABEL_REQUIRED = "Reward label is required";
export const EARN_RATE_INVALID = "Enter a valid, non-negative earn rate.";

const numberOr = (text: string | number, fallback: number) => {
  const value = typeof text === "number" ? text : text.trim() === "" ? Number.NaN : Number(text);
  return Number.isFinite(value) ? value : fallback;
};

export interface TierForm {
  name: string;
  minSpend: string | number;
  multiplier: string | number;
  color: string;
  benefits: string;
}

/** The tier editor's saved values; a blank name or a negative figure is refused. */
export function tierValues(form: TierForm): FormResult<Omit<TierDefinition, "sort_order">> {
  const name = form.name.trim();
  if (!name) return { ok: false, error: TIER_NAME_REQUIRED };
  const minSpend = numberOr(form.minSpend, 0);
  const multiplier = numberOr(form.multiplier, 1) || 1;
  if (minSpend < 0 || multiplier < 0) return { ok: false, error: TIER_NEGATIVE_MESSAGE };
  const benefits = form.benefits.split(",").map((part) => part.trim()).filter(Boolean);
  const color = (TIER_COLORS as readonly string[]).includes(form.color) ? form.color : "bg-gray-400";
  return { ok: true, values: { name, min_spend: minSpend, points_multiplier: multiplier, benefits, color } };
}

export interface RewardForm {
  label: string;
  pointsCost: string | number;
  discountValue: string | number;
  iconKey: string;
  description: string;
  isActive: boolean;
}

export function rewardValues(form: RewardForm): FormResult<Omit<RewardDefinition, "sort_order">> {
  const label = form.label.trim();
  if (!label) return { ok: false, error: REWARD_LABEL_REQUIRED };
  return {
    ok: true,
    values: {
      label,
      points_cost: numberOr(form.pointsCost, 0),
      discount_value: numberOr(form.discountValue, 0),
      description: form.description.trim(),
      icon_key: (REWARD_ICONS as readonly string[]).includes(form.iconKey) ? form.iconKey : "tag",
      is_active: form.isActive ? 1 : 0,
    },
  };
}

/** The earn rate field shows points per 100 of currency; the store keeps points per unit. */
export function earnRateField(pointsPerCurrency: number | null | undefined): number {
  return Math.round((pointsPerCurrency ?? 0.01) * 100 * 1e6) / 1e6;
}

export function parseEarnRate(text: string): FormResult<number> {
  const value = text.trim() === "" ? Number.NaN : Number(text);
  if (!Number.isFinite(value) || value < 0) return { ok: false, error: EARN_RATE_INVALID };
  return { ok: true, values: value / 100 };
}

/** Saves a tier: an edit keeps its place, a new tier goes after the existing ones. */
export async function saveLoyaltyTier(
  id: string | null,
  values: Omit<TierDefinition, "sort_order">,
  context: { userId: string | null; tierCount: number },
): Promise<string> {
  const row = { ...values, benefits: JSON.stringify(values.benefits) };
  if (id) {
    await update("loyalty_tiers", id, row);
    return id;
  }
  return insert("loyalty_tiers", { ...row, sort_order: context.tierCount, user_id: context.userId });
}

export async function saveLoyaltyReward(
  id: string | null,
  values: Omit<RewardDefinition, "sort_order">,
  context: { userId: string | null; rewardCount: number },
): Promise<string> {
  if (id) {
    await update("loyalty_redemption_options", id, values);
    return id;
  }
  return insert("loyalty_redemption_options", { ...values, sort_order: context.rewardCount, user_id: context.userId });
}

export const deleteLoyaltyTier = (id: string) => softDelete("loyalty_tiers", id);
export const deleteLoyaltyReward = (id: string) => softDelete("loyalty_redemption_options", id);

/**
 * The tier shown for a customer: over the store's tiers, else the default thresholds, the one with
 * the highest minimum spend the net spend reaches; below them all, the lowest.
 */
export function customerTierName(stored: readonly Pick<LoyaltyTier, "name" | "min_spend">[], spend: number): string {
  const tiers = stored.length > 0 ? stored : DEFAULT_LOYALTY_TIERS;
  const ordered = [...tiers].sort((a, b) => a.min_spend - b.min_spend);
  let chosen = ordered[0];
  for (const tier of ordered) if (tier.min_spend <= spend) chosen = tier;
  return chosen.name;
}
