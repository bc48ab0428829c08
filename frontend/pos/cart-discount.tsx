"use client";

/**
 * The cart's discount and reward rows. With a reward applied, the reward and a button that takes it
 * off; otherwise the discount, editable for users who may apply discounts (an amount of at least 0,
 * or a percentage from 0 to 100) and read-only for others, and, while no discount is set, the
 * "Redeem Reward" list of the selected customer's rewards.
 */
import { Gift, Trash2 } from "lucide-react";
import { useState } from "react";
import { MIN_REDEMPTION_POINTS, type LoyaltyReward } from "@/customers";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import type { DiscountType } from "@/foundation/money";
import {
  Button,
  Input,
  Popover,
  PopoverContent,
  PopoverTrigger,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/foundation/ui";
import type { RedeemedReward, RewardOption } from "./cart-types";

/** The discount as typed: a percentage within 0-100, an amount of at least 0; blank or unreadable is 0. */
export function clampDiscount(text: string, type: DiscountType): number {
  const value = Number(text);
  if (text.trim() === "" || !Number.isFinite(value)) return 0;
  return type === "percentage" ? Math.min(100, Math.max(0, value)) : Math.max(0, value);
}

export interface RewardCustomer {
  first_name: string | null;
}

export interface CartDiscountProps {
  redeemedOption: RedeemedReward | null;
  discount: number;
  discountType: DiscountType;
  canApplyDiscounts: boolean;
  setDiscount(value: number): void;
  setDiscountType(type: DiscountType): void;
  clearRedemption(): void;
  redeemReward(option: RewardOption): void;
  /** The customer whose rewards are offered, when loyalty is on; null otherwise. */
  rewardCustomer: RewardCustomer | null;
  rewards: readonly LoyaltyReward[];
  /** The customer's points less those expired. */
  unexpiredPoints: number;
}

export function CartDiscount(props: CartDiscountProps) {
  const format = useFormatCurrency();
  const [editing, setEditing] = useState(false);
  const { redeemedOption, discount, discountType, canApplyDiscounts } = props;

  if (redeemedOption) {
    return (
      <div data-slot="cart-reward" className="flex items-center justify-between gap-2 text-sm">
        <span className="min-w-0 truncate">
          Redeeming: {redeemedOption.label} ({redeemedOption.pointsCost} pts)
        </span>
        <Button type="button" variant="ghost" size="icon" className="size-7" aria-label="Remove reward" onClick={props.clearRedemption}>
          <Trash2 aria-hidden="true" />
        </Button>
      </div>
    );
  }

  const discountSet = discount > 0;
  const showEditor = canApplyDiscounts && (editing || discountSet);
  return (
    <>
      {!canApplyDiscounts && discountSet && (
        <div data-slot="cart-discount" className="flex items-center justify-between text-sm">
          <span>Discount</span>
          <span className="tabular-nums">{discountType === "percentage" ? `${discount}%` : format(discount)}</span>
        </div>
      )}
      {canApplyDiscounts && !showEditor && (
        <Button type="button" variant="link" className="h-auto justify-start p-0 text-sm" onClick={() => setEditing(true)}>
          + Add discount
        </Button>
      )}
      {showEditor && (
        <DiscountEditor
          discount={discount}
          discountType={discountType}
          setDiscount={props.setDiscount}
          setDiscountType={props.setDiscountType}
          onRemove={() => {
            setEditing(false);
            props.setDiscount(0);
          }}
        />
      )}
      {!discountSet && !showEditor && <RewardPicker {...props} />}
    </>
  );
}

interface DiscountEditorProps {
  discount: number;
  discountType: DiscountType;
  setDiscount(value: number): void;
  setDiscountType(type: DiscountType): void;
  onRemove(): void;
}

function DiscountEditor({ discount, discountType, setDiscount, setDiscountType, onRemove }: DiscountEditorProps) {
  return (
    <div data-slot="cart-discount-editor" className="flex items-center gap-2">
      <Input
        type="number"
        inputMode="decimal"
        min={0}
        max={discountType === "percentage" ? 100 : undefined}
        aria-label="Discount"
        placeholder="0"
        className="h-8 flex-1"
        value={discount === 0 ? "" : String(discount)}
        onChange={(event) => setDiscount(clampDiscount(event.target.value, discountType))}
      />
      <Select
        value={discountType}
        onValueChange={(value) => {
          setDiscountType(value === "percentage" ? "percentage" : "fixed");
          setDiscount(0);
        }}
      >
        <SelectTrigger aria-label="Discount type" className="h-8 w-24">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          <SelectItem value="fixed">Fixed</SelectItem>
          <SelectItem value="percentage">%</SelectItem>
        </SelectContent>
      </Select>
      <Button type="button" variant="ghost" size="icon" className="size-8" aria-label="Remove discount" onClick={onRemove}>
        <Trash2 aria-hidden="true" />
      </Button>
    </div>
  );
}

function RewardPicker({ rewardCustomer, rewards, unexpiredPoints, redeemReward }: CartDiscountProps) {
  const format = useFormatCurrency();
  const [open, setOpen] = useState(false);
  if (!rewardCustomer || rewards.length === 0) return null;
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger asChild>
        <Button type="button" variant="outline" size="sm" className="justify-start">
          <Gift aria-hidden="true" />
          Redeem Reward
        </Button>
      </PopoverTrigger>
      <PopoverContent align="start" className="w-72 p-2">
        <p className="px-1 pb-2 text-sm font-medium">
          {rewardCustomer.first_name ?? ""} has {unexpiredPoints} pts
        </p>
        <div role="list" className="grid gap-1">
          {rewards.map((reward) => {
            const belowMinimum = reward.points_cost < MIN_REDEMPTION_POINTS;
            const disabled = belowMinimum || reward.points_cost > unexpiredPoints;
            return (
              <div role="listitem" key={reward.id}>
                <Button
                  type="button"
                  variant="ghost"
                  disabled={disabled}
                  title={belowMinimum ? `Minimum redemption is ${MIN_REDEMPTION_POINTS} points` : undefined}
                  className="h-auto w-full justify-between gap-2 py-1.5 text-left whitespace-normal"
                  onClick={() => {
                    redeemReward(reward);
                    setOpen(false);
                  }}
                >
                  <span className="min-w-0">
                    <span className="block text-sm">{reward.label}</span>
                    <span className="block text-xs text-muted-foreground">
                      {reward.points_cost} pts · −{format(reward.discount_value)}
                    </span>
                  </span>
                  {belowMinimum && <span className="shrink-0 text-xs">Min {MIN_REDEMPTION_POINTS} pts</span>}
                </Button>
              </div>
            );
          })}
        </div>
      </PopoverContent>
    </Popover>
  );
}
