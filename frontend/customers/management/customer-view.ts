/**
 * What the customers page shows of the customer rows: one view per customer with its tier, the
 * page's figures, and one activity entry per sale to a customer.
 */
import type { LoyaltyTier } from "../loyalty";
import { DEFAULT_LOYALTY_TIERS } from "../loyalty-settings";
import type { CustomerRow, CustomerTransactionRow } from "../customer-records";

export interface CustomerView {
  id: string;
  name: string;
  firstName: string;
  lastName: string;
  email: string;
  phone: string;
  address: string;
  joinDate: string;
  tier: string;
  points: number;
  totalSpent: number;
  lastVisit: string | null;
  visitCount: number;
  birthday: string | null;
  status: "active" | "inactive";
  outstanding_balance: number;
}

export interface TierLine {
  name: string;
  min_spend: number;
  color?: string | null;
}

/** The tiers a customer is placed in: the store's, else the built-in thresholds. */
export function tierList(storeTiers: readonly LoyaltyTier[]): TierLine[] {
  return storeTiers.length > 0 ? [...storeTiers] : DEFAULT_LOYALTY_TIERS.map(({ name, min_spend, color }) => ({ name, min_spend, color }));
}

/**
 * The tier with the highest minimum spend at or below the net spend; when none qualifies the one
 * with the lowest minimum; "Bronze" without tiers.
 */
export function tierForSpend(spend: number, tiers: readonly TierLine[]): string {
  if (tiers.length === 0) return "Bronze";
  const byMinimum = [...tiers].sort((a, b) => Number(a.min_spend) - Number(b.min_spend));
  const reached = byMinimum.filter((tier) => Number(tier.min_spend) <= spend);
  return (reached.length > 0 ? reached[reached.length - 1] : byMinimum[0]).name;
}

const text = (value: unknown) => (value === null || value === undefined ? "" : String(value));

function datePart(value: unknown, today: string): string {
  const stamp = text(value);
  return stamp ? stamp.slice(0, 10) : today;
}

export function toCustomerView(row: CustomerRow, tiers: readonly TierLine[], today: string): CustomerView {
  const firstName = text(row.first_name);
  const lastName = text(row.last_name);
  const totalSpent = Number(row.total_spent) || 0;
  return {
    id: row.id,
    name: `${firstName} ${lastName}`.trim(),
    firstName,
    lastName,
    email: text(row.email),
    phone: text(row.phone),
    address: text(row.address),
    joinDate: datePart(row.created_at, today),
    tier: tierForSpend(totalSpent, tiers),
    points: Number(row.loyalty_points) || 0,
    totalSpent,
    lastVisit: row.last_visit ?? null,
    visitCount: Number(row.visit_count) || 0,
    birthday: row.date_of_birth ? text(row.date_of_birth) : null,
    status: Number(row.is_active) ? "active" : "inactive",
    outstanding_balance: Number(row.outstanding_balance) || 0,
  };
}

export interface TierShare {
  name: string;
  count: number;
  percentage: number;
}

export interface CustomerFigures {
  totalCustomers: number;
  loyaltyMembers: number;
  totalPoints: number;
  avgPoints: number;
  segmentation: TierShare[];
}

export function customerFigures(customers: readonly CustomerView[], tiers: readonly TierLine[]): CustomerFigures {
  const members = customers.filter((customer) => customer.points > 0);
  const totalPoints = customers.reduce((sum, customer) => sum + customer.points, 0);
  const names = [...tiers].sort((a, b) => Number(b.min_spend) - Number(a.min_spend)).map((tier) => tier.name);
  const segmentation = names.map((name) => {
    const count = customers.filter((customer) => customer.tier === name).length;
    return { name, count, percentage: customers.length > 0 ? Math.round((count / customers.length) * 100) : 0 };
  });
  return {
    totalCustomers: customers.length,
    loyaltyMembers: members.length,
    totalPoints,
    avgPoints: members.length > 0 ? Math.round(totalPoints / members.length) : 0,
    segmentation,
  };
}

/** The segmentation bar's colour of a tier, by its name. */
export function segmentColor(name: string): string {
  if (name === "Platinum") return "bg-purple-600";
  if (name === "Gold") return "bg-yellow-500";
  if (name === "Silver") return "bg-gray-400";
  return "bg-amber-600";
}

const DEFAULT_TIER_COLORS = new Map(DEFAULT_LOYALTY_TIERS.map((tier) => [tier.name, tier.color]));

/** A tier chip's colour: the store tier's, else the default tiers', gray when unknown. */
export function tierColor(name: string, storeTiers: readonly LoyaltyTier[]): string {
  if (storeTiers.length > 0) return storeTiers.find((tier) => tier.name === name)?.color || "bg-gray-400";
  return DEFAULT_TIER_COLORS.get(name) ?? "bg-gray-400";
}

export interface ActivityEntry {
  id: string;
  transactionNumber: string;
  customerId: string;
  customerName: string;
  amount: number;
  pointsEarned: number;
  date: string;
  itemCount: number;
  itemNames: string[];
}

export function toActivityEntry(row: CustomerTransactionRow): ActivityEntry {
  return {
    id: row.id,
    transactionNumber: text(row.transaction_number),
    customerId: row.customer_id,
    customerName: `${text(row.first_name)} ${text(row.last_name)}`.trim(),
    amount: Number(row.total_amount) || 0,
    pointsEarned: Number(row.points_earned) || 0,
    date: row.transaction_date,
    itemCount: Number(row.item_count) || 0,
    itemNames: text(row.item_names)
      .split("||")
      .filter((name) => name !== ""),
  };
}

/** The first two names, then " +<n> more"; without names "<n> item(s)". */
export function itemSummary(entry: Pick<ActivityEntry, "itemNames" | "itemCount">): string {
  if (entry.itemNames.length === 0) return `${entry.itemCount} item(s)`;
  const shown = entry.itemNames.slice(0, 2).join(", ");
  const rest = entry.itemNames.length - 2;
  return rest > 0 ? `${shown} +${rest} more` : shown;
}

/** First two letters of the name, upper case. */
export function initialsOf(name: string): string {
  return name.slice(0, 2).toUpperCase();
}
