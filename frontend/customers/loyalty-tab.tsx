"use client";

/**
 * The loyalty tab of the customers page: the store's tiers (else the default tiers, not stored)
 * and its active rewards (else the default rewards). A tier's colour is drawn as a swatch beside
 * text in the page's own colours, so every colour keeps the text readable.
 */
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { CheckIcon, GiftIcon, PercentIcon, StarIcon, TagIcon, TruckIcon, type LucideIcon } from "lucide-react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui";
import { cn } from "@/foundation/format/cn";
import { useHasPermission, useStore } from "@/identity";
import { getLoyaltyRedemptionOptions, getLoyaltyTiers } from "./loyalty";
import { displayedLoyaltyRewards, displayedLoyaltyTiers } from "./loyalty-settings";
import { LoyaltySettingsDialog } from "./loyalty-settings-dialog";

const ICONS: Record<string, LucideIcon> = { tag: TagIcon, truck: TruckIcon, gift: GiftIcon, star: StarIcon, percent: PercentIcon };

export function LoyaltyTab({ currencySymbol }: { currencySymbol?: string }) {
  const { storeType } = useStore();
  const format = useFormatCurrency();
  const tiers = useQuery({ ...queryKeys.loyalty.tiers(), queryFn: getLoyaltyTiers });
  const rewards = useQuery({ ...queryKeys.loyalty.redemptionOptions(), queryFn: getLoyaltyRedemptionOptions });
  const shownTiers = displayedLoyaltyTiers(tiers.data ?? [], storeType);
  const shownRewards = displayedLoyaltyRewards(rewards.data ?? [], currencySymbol);
  const mayEdit = useHasPermission(["manage_products", "manage_loyalty"], "all");
  const [editing, setEditing] = useState(false);

  return (
    <div className="grid gap-4">
      {mayEdit ? (
        <div className="flex justify-end">
          <Button type="button" onClick={() => setEditing(true)}>
            <span className="hidden sm:inline">Edit Settings</span>
            <span className="sm:hidden">Edit</span>
          </Button>
        </div>
      ) : null}
      <LoyaltySettingsDialog open={editing} onClose={() => setEditing(false)} />
      <Card>
        <CardHeader>
          <CardTitle>
            <h2>Loyalty Tiers Configuration</h2>
          </CardTitle>
          <CardDescription>Manage customer rewards and point multipliers</CardDescription>
        </CardHeader>
        <CardContent>
          <ul className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
            {shownTiers.map((tier) => (
              <li key={tier.name} className="grid gap-2 rounded-md border p-3">
                <div className="flex items-center justify-between gap-2">
                  <h3 className="font-semibold">{tier.name}</h3>
                  <span className="inline-flex items-center gap-1.5 rounded-full border px-2 py-0.5 text-xs font-medium">
                    <span aria-hidden className={cn("size-2.5 rounded-full", tier.color)} />
                    {tier.points_multiplier}x Points
                  </span>
                </div>
                <p className="text-sm text-muted-foreground">Min. spend: {format(tier.min_spend)}</p>
                <ul className="grid gap-1 text-sm">
                  {tier.benefits.map((benefit) => (
                    <li key={benefit} className="flex items-center gap-1.5">
                      <CheckIcon aria-hidden className="size-4 text-primary" />
                      {benefit}
                    </li>
                  ))}
                </ul>
              </li>
            ))}
          </ul>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>
            <h2>Points Redemption Options</h2>
          </CardTitle>
          <CardDescription>Available rewards and redemption rates</CardDescription>
        </CardHeader>
        <CardContent>
          {shownRewards.length === 0 ? (
            <p className="text-sm text-muted-foreground">No redemption options configured yet.</p>
          ) : (
            <ul className="grid gap-3 sm:grid-cols-3">
              {shownRewards.map((reward) => {
                const Icon = ICONS[reward.icon_key ?? "tag"] ?? TagIcon;
                return (
                  <li key={reward.label} className="flex gap-3 rounded-md border p-3">
                    <Icon aria-hidden className="size-5 shrink-0 text-primary" />
                    <div className="grid gap-0.5">
                      <h3 className="font-medium">{reward.label}</h3>
                      <p className="text-sm">{reward.points_cost} points</p>
                      {reward.description ? <p className="text-sm text-muted-foreground">{reward.description}</p> : null}
                    </div>
                  </li>
                );
              })}
            </ul>
          )}
        </CardContent>
      </Card>
    </div>
  );
}
