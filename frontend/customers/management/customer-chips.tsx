"use client";

/** Small pieces the directory and the profile share: initials, the tier chip, the last-visit text. */
import { formatDateSafe } from "@/foundation/format/dates";
import { cn } from "@/foundation/format/cn";
import type { LoyaltyTier } from "../loyalty";
import { initialsOf, tierColor } from "./customer-view";

export function lastVisitText(value: string | null): string {
  return value ? formatDateSafe(value, "dd/MM/yyyy HH:mm", "-") : "-";
}

export function TierChip({ tier, storeTiers }: { tier: string; storeTiers: readonly LoyaltyTier[] }) {
  return (
    <span className="inline-flex items-center gap-1.5 rounded-full border px-2 py-0.5 text-xs font-medium">
      <span aria-hidden className={cn("size-2.5 rounded-full", tierColor(tier, storeTiers))} />
      {tier}
    </span>
  );
}

export function Initials({ name }: { name: string }) {
  return (
    <span aria-hidden className="flex size-9 shrink-0 items-center justify-center rounded-full bg-primary/10 text-sm font-semibold text-primary">
      {initialsOf(name)}
    </span>
  );
}

