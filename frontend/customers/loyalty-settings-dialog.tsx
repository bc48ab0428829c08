"use client";

/**
 * The loyalty settings dialog: the program switch, the earn rate, and the tier and reward lists
 * with their editors. Opening it writes the store's default tiers and rewards once; it closes
 * itself for a user without both `manage_products` and `manage_loyalty`.
 */
import { useQuery } from "@tanstack/react-query";
import { PencilIcon, Trash2Icon } from "lucide-react";
import { useEffect, useId, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { getCurrencySymbol } from "@/foundation/format/currency";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Button,
  ConfirmDialog,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
  Switch,
} from "@/foundation/ui";
import { useAuth, useHasPermission, useStore } from "@/identity";
import { getLoyaltyRedemptionOptions, getLoyaltyTiers, type LoyaltyReward, type LoyaltyTier } from "./loyalty";
import {
  deleteLoyaltyReward,
  deleteLoyaltyTier,
  earnRateField,
  ensureLoyaltyDefaultsSeeded,
  parseEarnRate,
  REWARD_ICONS,
  rewardValues,
  saveLoyaltyReward,
  saveLoyaltyTier,
  TIER_COLORS,
  tierBenefits,
  tierValues,
} from "./loyalty-settings";

const COLOR_NAMES: Record<string, string> = {
  "bg-amber-600": "Amber",
  "bg-gray-400": "Gray",
  "bg-yellow-500": "Yellow",
  "bg-purple-600": "Purple",
  "bg-sky-600": "Sky",
  "bg-emerald-600": "Emerald",
};

type Editing<T> = { row: T | null } | null;

export function LoyaltySettingsDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  const { user } = useAuth();
  const allowed = useHasPermission(["manage_products", "manage_loyalty"], "all");
  const { storeProfile, updateStoreProfile } = useStore();
  const symbol = getCurrencySymbol(storeProfile?.currency);
  const tiers = useQuery({ ...queryKeys.loyalty.tiers(), queryFn: getLoyaltyTiers, enabled: open });
  const rewards = useQuery({ ...queryKeys.loyalty.redemptionOptions(), queryFn: getLoyaltyRedemptionOptions, enabled: open });
  const ids = useId();
  const [rate, setRate] = useState("");
  const [editingTier, setEditingTier] = useState<Editing<LoyaltyTier>>(null);
  const [editingReward, setEditingReward] = useState<Editing<LoyaltyReward>>(null);
  const [deleting, setDeleting] = useState<{ kind: "tier" | "reward"; id: string } | null>(null);
  const programOn = Number(storeProfile?.loyalty_program_enabled ?? 1) !== 0;

  useEffect(() => {
    if (open && !allowed) onClose();
  }, [open, allowed, onClose]);
  useEffect(() => {
    if (!open || !allowed) return;
    // A failure is left for the next opening to retry.
    ensureLoyaltyDefaultsSeeded(user?.id ?? null, symbol).catch(() => undefined);
  }, [open, allowed, user?.id, symbol]);
  useEffect(() => {
    if (open) setRate(String(earnRateField(storeProfile?.loyalty_points_per_currency as number | null | undefined)));
  }, [open, storeProfile?.loyalty_points_per_currency]);

  async function saveRate() {
    const parsed = parseEarnRate(rate);
    if (!parsed.ok) {
      toast.error(parsed.error);
      return;
    }
    try {
      await updateStoreProfile({ loyalty_points_per_currency: parsed.values });
      toast.success("Earn rate updated");
    } catch {
      toast.error("Failed to update earn rate. Please try again.");
    }
  }

  async function confirmDelete() {
    if (!deleting) return;
    await (deleting.kind === "tier" ? deleteLoyaltyTier(deleting.id) : deleteLoyaltyReward(deleting.id));
    setDeleting(null);
  }

  return (
    <>
      <Dialog open={open && allowed} onOpenChange={(next) => (next ? undefined : onClose())}>
        <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
          <DialogHeader>
            <DialogTitle>Loyalty Program Settings</DialogTitle>
            <DialogDescription>Manage tier thresholds, benefits, and points redemption rewards.</DialogDescription>
          </DialogHeader>
          <section className="grid gap-2 rounded-md border p-3">
            <div className="flex items-center justify-between gap-3">
              <div>
                <Label htmlFor={`${ids}-program`}>Program Status</Label>
                <p className="text-sm text-muted-foreground">Let customers earn and redeem points on purchases</p>
              </div>
              <Switch
                id={`${ids}-program`}
                checked={programOn}
                onCheckedChange={(checked) => updateStoreProfile({ loyalty_program_enabled: checked ? 1 : 0 })}
              />
            </div>
            <p className="text-xs text-muted-foreground">
              When off, points stop earning and the Redeem Reward option disappears from POS checkout. Tiers and rewards below stay
              configured for whenever you turn it back on.
            </p>
          </section>
          <section className="grid gap-2 rounded-md border p-3">
            <Label htmlFor={`${ids}-rate`}>Earn Rate</Label>
            <p className="text-sm text-muted-foreground">Points earned per {symbol}100 spent</p>
            <div className="flex gap-2">
              <Input id={`${ids}-rate`} type="number" step="0.1" min="0" value={rate} onChange={(event) => setRate(event.target.value)} />
              <Button type="button" onClick={saveRate}>
                Save
              </Button>
            </div>
            <p className="text-xs text-muted-foreground">Applies before any tier bonus - a customer in a 2x tier earns double this rate.</p>
          </section>
          <section className="grid gap-2">
            <h3 className="font-semibold">Tiers</h3>
            {(tiers.data ?? []).length === 0 ? <p className="text-sm text-muted-foreground">No tiers configured.</p> : null}
            <ul className="grid gap-2">
              {(tiers.data ?? []).map((tier) => (
                <li key={tier.id} className="flex items-center justify-between gap-2 rounded-md border p-2">
                  <div>
                    <p className="font-medium">{tier.name}</p>
                    <p className="text-sm text-muted-foreground">
                      Min spend {tier.min_spend} • {tier.points_multiplier}x points
                    </p>
                  </div>
                  <div className="flex gap-1">
                    <Button type="button" variant="ghost" size="icon" aria-label={`Edit ${tier.name}`} onClick={() => setEditingTier({ row: tier })}>
                      <PencilIcon aria-hidden />
                    </Button>
                    <Button type="button" variant="ghost" size="icon" aria-label={`Delete ${tier.name}`} onClick={() => setDeleting({ kind: "tier", id: tier.id })}>
                      <Trash2Icon aria-hidden />
                    </Button>
                  </div>
                </li>
              ))}
            </ul>
            <Button type="button" variant="outline" onClick={() => setEditingTier({ row: null })}>
              Add Tier
            </Button>
          </section>
          <section className="grid gap-2">
            <h3 className="font-semibold">Redemption Options</h3>
            {(rewards.data ?? []).length === 0 ? <p className="text-sm text-muted-foreground">No redemption options configured.</p> : null}
            <ul className="grid gap-2">
              {(rewards.data ?? []).map((reward) => (
                <li key={reward.id} className="flex items-center justify-between gap-2 rounded-md border p-2">
                  <div>
                    <p className="font-medium">
                      {reward.label}
                      {Number(reward.is_active) === 1 ? null : <span className="ml-2 text-xs text-muted-foreground">inactive</span>}
                    </p>
                    <p className="text-sm text-muted-foreground">{reward.points_cost} points</p>
                  </div>
                  <div className="flex gap-1">
                    <Button type="button" variant="ghost" size="icon" aria-label={`Edit ${reward.label}`} onClick={() => setEditingReward({ row: reward })}>
                      <PencilIcon aria-hidden />
                    </Button>
                    <Button type="button" variant="ghost" size="icon" aria-label={`Delete ${reward.label}`} onClick={() => setDeleting({ kind: "reward", id: reward.id })}>
                      <Trash2Icon aria-hidden />
                    </Button>
                  </div>
                </li>
              ))}
            </ul>
            <Button type="button" variant="outline" onClick={() => setEditingReward({ row: null })}>
              Add Reward
            </Button>
          </section>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={onClose}>
              Close
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <TierEditor editing={editingTier} onDone={() => setEditingTier(null)} userId={user?.id ?? null} tierCount={(tiers.data ?? []).length} />
      <RewardEditor editing={editingReward} onDone={() => setEditingReward(null)} userId={user?.id ?? null} rewardCount={(rewards.data ?? []).length} symbol={symbol} />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(next) => (next ? undefined : setDeleting(null))}
        title={deleting?.kind === "tier" ? "Delete Tier?" : "Delete Reward?"}
        description={
          deleting?.kind === "tier"
            ? "This will remove the tier from loyalty settings. Customers currently in this tier will fall back to the next matching tier."
            : "This will remove the redemption option from the loyalty program."
        }
        confirmLabel="Delete"
        variant="destructive"
        onConfirm={confirmDelete}
      />
    </>
  );
}

/** The shell of the tier and reward editors: title, description, the fields and one save button. */
function EditorDialog({
  open,
  onDone,
  title,
  description,
  saveLabel,
  onSave,
  children,
}: {
  open: boolean;
  onDone(): void;
  title: string;
  description: string;
  saveLabel: string;
  onSave(): void;
  children: ReactNode;
}) {
  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onDone())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <div className="grid gap-3">{children}</div>
        <DialogFooter>
          <Button type="button" onClick={onSave}>
            {saveLabel}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

function TierEditor({ editing, onDone, userId, tierCount }: { editing: Editing<LoyaltyTier>; onDone(): void; userId: string | null; tierCount: number }) {
  const ids = useId();
  const [name, setName] = useState("");
  const [minSpend, setMinSpend] = useState("0");
  const [multiplier, setMultiplier] = useState("1");
  const [color, setColor] = useState("bg-gray-400");
  const [benefits, setBenefits] = useState("");
  const [error, setError] = useState<string | null>(null);
  const row = editing?.row ?? null;

  useEffect(() => {
    if (!editing) return;
    setName(row?.name ?? "");
    setMinSpend(String(row?.min_spend ?? 0));
    setMultiplier(String(row?.points_multiplier ?? 1));
    setColor(row?.color ?? "bg-gray-400");
    setBenefits(row ? tierBenefits(row).join(", ") : "");
    setError(null);
  }, [editing, row]);

  async function save() {
    const parsed = tierValues({ name, minSpend, multiplier, color, benefits });
    if (!parsed.ok) {
      setError(parsed.error);
      return;
    }
    try {
      await saveLoyaltyTier(row?.id ?? null, parsed.values, { userId, tierCount });
      toast.success(row ? "Tier updated" : "Tier added");
      onDone();
    } catch {
      toast.error("Failed to save tier");
    }
  }

  return (
    <EditorDialog
      open={editing !== null}
      onDone={onDone}
      title={row ? "Edit Tier" : "Add Tier"}
      description="Configure the spending threshold and rewards for this tier."
      saveLabel="Save Tier"
      onSave={save}
    >
      <Label htmlFor={`${ids}-name`}>Tier Name *</Label>
      <Input id={`${ids}-name`} placeholder="e.g. Gold" value={name} onChange={(event) => setName(event.target.value)} aria-invalid={error ? true : undefined} />
      {error ? <p role="alert" className="text-sm text-destructive">{error}</p> : null}
      <Label htmlFor={`${ids}-min`}>Minimum Spend</Label>
      <Input id={`${ids}-min`} type="number" value={minSpend} onChange={(event) => setMinSpend(event.target.value)} />
      <Label htmlFor={`${ids}-mult`}>Points Multiplier</Label>
      <Input id={`${ids}-mult`} type="number" step="0.1" value={multiplier} onChange={(event) => setMultiplier(event.target.value)} />
      <Label htmlFor={`${ids}-color`}>Color</Label>
      <select id={`${ids}-color`} className="h-9 rounded-md border bg-background px-2 text-sm" value={color} onChange={(event) => setColor(event.target.value)}>
        {TIER_COLORS.map((token) => (
          <option key={token} value={token}>
            {COLOR_NAMES[token]}
          </option>
        ))}
      </select>
      <Label htmlFor={`${ids}-benefits`}>Benefits (comma-separated)</Label>
      <Input
        id={`${ids}-benefits`}
        placeholder="e.g. Priority support, Birthday discount 10%"
        value={benefits}
        onChange={(event) => setBenefits(event.target.value)}
      />
    </EditorDialog>
  );
}

function RewardEditor({
  editing,
  onDone,
  userId,
  rewardCount,
  symbol,
}: {
  editing: Editing<LoyaltyReward>;
  onDone(): void;
  userId: string | null;
  rewardCount: number;
  symbol: string;
}) {
  const ids = useId();
  const [label, setLabel] = useState("");
  const [pointsCost, setPointsCost] = useState("0");
  const [discountValue, setDiscountValue] = useState("0");
  const [iconKey, setIconKey] = useState("tag");
  const [description, setDescription] = useState("");
  const [isActive, setIsActive] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const row = editing?.row ?? null;

  useEffect(() => {
    if (!editing) return;
    setLabel(row?.label ?? "");
    setPointsCost(String(row?.points_cost ?? 0));
    setDiscountValue(String(row?.discount_value ?? 0));
    setIconKey(row?.icon_key ?? "tag");
    setDescription(row?.description ?? "");
    setIsActive(row ? Number(row.is_active) === 1 : true);
    setError(null);
  }, [editing, row]);

  async function save() {
    const parsed = rewardValues({ label, pointsCost, discountValue, iconKey, description, isActive });
    if (!parsed.ok) {
      setError(parsed.error);
      return;
    }
    try {
      await saveLoyaltyReward(row?.id ?? null, parsed.values, { userId, rewardCount });
      toast.success(row ? "Reward updated" : "Reward added");
      onDone();
    } catch {
      toast.error("Failed to save reward");
    }
  }

  return (
    <EditorDialog
      open={editing !== null}
      onDone={onDone}
      title={row ? "Edit Reward" : "Add Reward"}
      description="Configure a points redemption option customers can claim."
      saveLabel="Save Reward"
      onSave={save}
    >
      <Label htmlFor={`${ids}-label`}>Reward Label *</Label>
      <Input id={`${ids}-label`} placeholder={`e.g. ${symbol}500 Discount`} value={label} onChange={(event) => setLabel(event.target.value)} aria-invalid={error ? true : undefined} />
      {error ? <p role="alert" className="text-sm text-destructive">{error}</p> : null}
      <Label htmlFor={`${ids}-cost`}>Points Cost</Label>
      <Input id={`${ids}-cost`} type="number" value={pointsCost} onChange={(event) => setPointsCost(event.target.value)} />
      <Label htmlFor={`${ids}-value`}>Discount Value ({symbol})</Label>
      <Input id={`${ids}-value`} type="number" placeholder="0 for non-monetary perks" value={discountValue} onChange={(event) => setDiscountValue(event.target.value)} />
      <Label htmlFor={`${ids}-icon`}>Icon</Label>
      <select id={`${ids}-icon`} className="h-9 rounded-md border bg-background px-2 text-sm" value={iconKey} onChange={(event) => setIconKey(event.target.value)}>
        {REWARD_ICONS.map((key) => (
          <option key={key} value={key}>
            {key}
          </option>
        ))}
      </select>
      <Label htmlFor={`${ids}-description`}>Description</Label>
      <Input
        id={`${ids}-description`}
        placeholder={`e.g. Get ${symbol}500 off your next purchase`}
        value={description}
        onChange={(event) => setDescription(event.target.value)}
      />
      <div className="flex items-center gap-2">
        <Switch id={`${ids}-active`} checked={isActive} onCheckedChange={setIsActive} />
        <Label htmlFor={`${ids}-active`}>Active</Label>
      </div>
    </EditorDialog>
  );
}
