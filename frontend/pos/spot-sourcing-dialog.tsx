"use client";

/**
 * The spot-sourcing dialog: the cost paid outside, the selling price, the quantity and, when the
 * shelf covers part of it, how the quantity is shared between the shelf and outside; with the
 * profit it makes. Its fields start again from the line or product every time it opens.
 */
import { useEffect, useId, useMemo, useState } from "react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import {
  Button,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Input,
  Label,
} from "@/foundation/ui";
import type { SourcingPaymentSource, SpotSourcingConfig } from "./cart-types";
import {
  spotSourcingFigures,
  spotSourcingResult,
  spotSourcingStart,
  type SpotAllocation,
  type SpotSourcingSplit,
  type SpotSourcingSubject,
} from "./spot-sourcing";

export interface SpotSourcingConfirmation {
  config: SpotSourcingConfig;
  split: SpotSourcingSplit | null;
  /** The whole quantity requested, shelf part included. */
  quantity: number;
  price: number;
}

export interface SpotSourcingDialogProps {
  subject: SpotSourcingSubject | null;
  open: boolean;
  onOpenChange(open: boolean): void;
  onConfirm(confirmation: SpotSourcingConfirmation): void;
  /** "Revert to Shelf" on a line already spot-sourced. */
  onRevert?(): void;
}

const PAYMENT_SOURCES: readonly { value: SourcingPaymentSource; label: string; hint: string }[] = [
  { value: "cash_drawer", label: "Till Cash Drawer", hint: "Deducts from drawer cash. Register balances automatically at close." },
  { value: "external", label: "Owner Credit / External", hint: "Paid on supplier credit or out-of-pocket. No cash taken from till." },
];

interface Choice<T extends string> {
  value: T;
  label: string;
  hint: string;
}

function RadioChoices<T extends string>({
  legend,
  name,
  choices,
  value,
  onChange,
}: {
  legend: string;
  name: string;
  choices: readonly Choice<T>[];
  value: T;
  onChange(value: T): void;
}) {
  return (
    <fieldset className="grid gap-2">
      <legend className="mb-1 text-sm font-medium">{legend}</legend>
      {choices.map((choice) => (
        <label key={choice.value} className="flex cursor-pointer items-start gap-2 rounded-md border p-2 text-sm has-[:checked]:border-primary">
          <input
            type="radio"
            name={name}
            value={choice.value}
            checked={value === choice.value}
            onChange={() => onChange(choice.value)}
            className="mt-1 accent-primary"
          />
          <span className="grid">
            <span className="font-medium">{choice.label}</span>
            <span className="text-xs text-muted-foreground">{choice.hint}</span>
          </span>
        </label>
      ))}
    </fieldset>
  );
}

function SummaryRow({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between gap-2">
      <dt>{label}</dt>
      <dd className="font-medium tabular-nums">{value}</dd>
    </div>
  );
}

export function SpotSourcingDialog({ subject, open, onOpenChange, onConfirm, onRevert }: SpotSourcingDialogProps) {
  const format = useFormatCurrency();
  const ids = useId();
  const start = useMemo(() => (subject ? spotSourcingStart(subject) : null), [subject]);
  const [cost, setCost] = useState("");
  const [price, setPrice] = useState("");
  const [quantity, setQuantity] = useState("1");
  const [paymentSource, setPaymentSource] = useState<SourcingPaymentSource>("cash_drawer");
  const [partner, setPartner] = useState("");
  const [allocation, setAllocation] = useState<SpotAllocation>("split");

  useEffect(() => {
    if (!open || !start) return;
    setCost(String(start.defaultCost));
    setPrice(String(start.listPrice));
    setQuantity(String(start.quantity));
    setPaymentSource(start.paymentSource);
    setPartner(start.partner);
    setAllocation("split");
  }, [open, start]);

  if (!start) return null;
  const figures = spotSourcingFigures(start, { cost, price, quantity, allocation });
  const forLine = Boolean(subject?.line);
  const profit = `${figures.estimatedProfit >= 0 ? "+" : ""}${format(figures.estimatedProfit)} (${figures.margin.toFixed(1)}% margin)`;

  const confirm = () => {
    const { config, split } = spotSourcingResult(figures, paymentSource, partner);
    onConfirm({ config, split, quantity: figures.quantity, price: figures.price });
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent data-slot="spot-sourcing-dialog" className="sm:max-w-md">
        <DialogHeader>
          <DialogTitle>{start.alreadySpotSourced ? "Edit Spot Sourcing" : "Spot Sourcing (External Sourcing)"}</DialogTitle>
          <DialogDescription>
            Source this item on the spot from a partner or neighbour store. Net shelf stock is unchanged and profit margin is recorded immediately.
          </DialogDescription>
        </DialogHeader>

        <div className="grid gap-1 rounded-md border bg-muted/40 p-3 text-sm">
          <p className="font-semibold">{start.name}</p>
          <p>Shelf Stock: {start.shelfStock} units</p>
          <p>List Price: {format(start.listPrice)}</p>
        </div>

        <div className="grid grid-cols-2 gap-3">
          <div className="grid gap-1.5">
            <Label htmlFor={`${ids}-quantity`}>Quantity to Source</Label>
            <Input id={`${ids}-quantity`} type="number" min={1} step={1} value={quantity} onChange={(event) => setQuantity(event.target.value)} />
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor={`${ids}-price`}>Selling Price (each)</Label>
            <Input id={`${ids}-price`} type="number" min={0} value={price} onChange={(event) => setPrice(event.target.value)} />
          </div>
        </div>

        {figures.offersAllocation && (
          <RadioChoices<SpotAllocation>
            legend={`Inventory Allocation (${start.shelfStock} on shelf, ${figures.quantity} requested)`}
            name={`${ids}-allocation`}
            value={allocation}
            onChange={setAllocation}
            choices={[
              {
                value: "split",
                label: "Split Allocation",
                hint: `Sell ${start.shelfStock} from shelf; source ${figures.quantity - start.shelfStock} outside.`,
              },
              { value: "all_outside", label: "Source All Outside", hint: "Keep shelf stock untouched (damaged or reserved)." },
            ]}
          />
        )}

        <div className="grid gap-1.5">
          <Label htmlFor={`${ids}-cost`}>Sourcing Cost (Unit Cost Paid Outside)</Label>
          <Input
            id={`${ids}-cost`}
            type="number"
            min={0}
            placeholder="0.00"
            aria-describedby={`${ids}-cost-hint`}
            value={cost}
            onChange={(event) => setCost(event.target.value)}
          />
          <p id={`${ids}-cost-hint`} className="text-xs text-muted-foreground">
            Amount you pay the external store
          </p>
        </div>

        <dl className="grid gap-1 rounded-md border p-3 text-sm" aria-label="Summary">
          {figures.splitting ? (
            <>
              <SummaryRow label={`Shelf allocation (${figures.shelfQuantity} units):`} value={format(start.listPrice * figures.shelfQuantity)} />
              <SummaryRow label={`Spot sourced (${figures.spotQuantity} units):`} value={format(figures.price * figures.spotQuantity)} />
              <SummaryRow label="External cash payout:" value={format(figures.spotQuantity * figures.cost)} />
            </>
          ) : (
            <>
              <SummaryRow label="Selling Price:" value={`${format(figures.price)} each`} />
              <SummaryRow label="Sourcing Cost:" value={`${format(figures.cost)} each`} />
            </>
          )}
          <SummaryRow label="Estimated Profit:" value={profit} />
        </dl>

        <RadioChoices<SourcingPaymentSource>
          legend="Payment Source (How did staff pay for it?)"
          name={`${ids}-payment-source`}
          value={paymentSource}
          onChange={setPaymentSource}
          choices={PAYMENT_SOURCES}
        />

        <div className="grid gap-1.5">
          <Label htmlFor={`${ids}-partner`}>External Supplier / Partner Name (Optional)</Label>
          <Input
            id={`${ids}-partner`}
            placeholder="e.g. Pharmacy Across The Street, Kiki Hardware"
            value={partner}
            onChange={(event) => setPartner(event.target.value)}
          />
        </div>

        <DialogFooter>
          {start.alreadySpotSourced && onRevert ? (
            <Button
              type="button"
              variant="outline"
              onClick={() => {
                onRevert();
                onOpenChange(false);
              }}
            >
              Revert to Shelf
            </Button>
          ) : (
            <Button type="button" variant="outline" onClick={() => onOpenChange(false)}>
              Cancel
            </Button>
          )}
          <Button type="button" onClick={confirm}>
            {forLine ? "Save Spot Sourcing" : "Add to Cart as Spot Sourced"}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
