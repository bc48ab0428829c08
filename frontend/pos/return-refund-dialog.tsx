"use client";

/**
 * The return dialog: the sale's product lines and services with what is left of them, how many to
 * return and (for products) how many to discard and why, the reason, the refund as it stands, and a
 * confirmation that lists what will happen before the return is written.
 */
import { useQuery } from "@tanstack/react-query";
import { Minus, Plus } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { logCrash } from "@/foundation/crash-log";
import { cn } from "@/foundation/format/cn";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Badge,
  Button,
  Checkbox,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TableRow,
  Textarea,
} from "@/foundation/ui";
import { useAuth } from "@/identity";
import { changeDiscard, changeQuantity, changeReason, initialChoice, tickLine, type LineChoice } from "./return-selection";
import { getSaleById, getTransactionDetails, type SaleDetailLine } from "./sale-reads";
import {
  calculateReturnRefund,
  DISCARD_REASONS,
  processSaleReturn,
  recomputeResellerAfterReturn,
  remainingQuantity,
  type ReturnSale,
  type ReturnSaleLine,
} from "./sale-return";
import { displayName, useTillSettings } from "./till-settings";
import { refreshTillLists } from "./use-pos-checkout";

export const NOTHING_CHOSEN_MESSAGE = "Please select at least one item or service to return";
export const RETURN_FAILED_MESSAGE = "Failed to process return";
export const STOCK_UPDATED_MESSAGE = "Stock Batch updated after return";

export interface ReturnRefundDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The sale to return, as the sale lists give it. */
  sale: ReturnSale | null;
  onSuccess?(): void;
}

/** The products the sale bought on the spot, from its payment details. */
function spotSourcedProducts(paymentDetails: string | null | undefined): Set<string> {
  try {
    const details = JSON.parse(paymentDetails ?? "") as { spot_sourcing?: Array<{ product_id?: unknown }> } | null;
    return new Set((details?.spot_sourcing ?? []).map((entry) => String(entry.product_id ?? "")));
  } catch {
    return new Set();
  }
}

interface Stepper {
  value: number;
  onChange(value: number): void;
  decreaseLabel: string;
  increaseLabel: string;
  disabled?: boolean;
}

function QuantityStepper({ value, onChange, decreaseLabel, increaseLabel, disabled }: Stepper) {
  return (
    <div className="flex items-center gap-1">
      <Button type="button" variant="outline" size="icon" className="size-7" aria-label={decreaseLabel} disabled={disabled} onClick={() => onChange(value - 1)}>
        <Minus aria-hidden="true" />
      </Button>
      <span className="w-6 text-center text-sm tabular-nums">{value}</span>
      <Button type="button" variant="outline" size="icon" className="size-7" aria-label={increaseLabel} disabled={disabled} onClick={() => onChange(value + 1)}>
        <Plus aria-hidden="true" />
      </Button>
    </div>
  );
}

const lineOf = (item: SaleDetailLine): ReturnSaleLine => ({
  id: item.id,
  product_id: item.product_id,
  quantity: Number(item.quantity) || 0,
  unit_price: Number(item.unit_price) || 0,
  list_price: item.list_price,
  cost_price: item.cost_price ?? item.batch_cost_price ?? 0,
  stock_batch_id: (item.stock_batch_id as string | null | undefined) ?? null,
  returned_quantity: Number(item.returned_quantity) || 0,
});

export function ReturnRefundDialog({ open, onOpenChange, sale, onSuccess }: ReturnRefundDialogProps) {
  const format = useFormatCurrency();
  const { uppercaseDisplay } = useTillSettings();
  const { user } = useAuth();
  const saleId = sale?.id ?? "";
  const details = useQuery({
    ...queryKeys.sales.transactionDetails(saleId),
    queryFn: () => getTransactionDetails(saleId),
    enabled: open && saleId !== "",
  });
  const lines = useMemo(() => (details.data?.items ?? []).map(lineOf), [details.data]);
  const services = useMemo(() => details.data?.services ?? [], [details.data]);
  const names = useMemo(() => new Map((details.data?.items ?? []).map((item) => [item.id, item.product_name ?? "Unknown Item"])), [details.data]);
  const spot = useMemo(() => spotSourcedProducts(sale?.payment_details), [sale?.payment_details]);

  const [choices, setChoices] = useState<Record<string, LineChoice>>({});
  const [serviceChoices, setServiceChoices] = useState<Record<string, LineChoice>>({});
  const [reason, setReason] = useState("");
  const [confirming, setConfirming] = useState<ReturnSale | null>(null);
  const [running, setRunning] = useState(false);
  const guard = useRef(false);

  // Every opening starts from nothing chosen.
  useEffect(() => {
    if (!open) return;
    setChoices({});
    setServiceChoices({});
    setReason("");
    setConfirming(null);
  }, [open, saleId]);

  const choiceOf = (line: ReturnSaleLine) => choices[line.id] ?? initialChoice(remainingQuantity(line));
  const serviceRemaining = (service: (typeof services)[number]) => remainingQuantity(service);
  const serviceChoiceOf = (service: (typeof services)[number]) => serviceChoices[service.id] ?? initialChoice(serviceRemaining(service));
  const setLine = (line: ReturnSaleLine, next: LineChoice) => setChoices((all) => ({ ...all, [line.id]: next }));
  const setService = (id: string, next: LineChoice) => setServiceChoices((all) => ({ ...all, [id]: next }));

  const chosenLines = lines.flatMap((line) => {
    const choice = choiceOf(line);
    return choice.selected && choice.quantity > 0 ? [{ line, choice }] : [];
  });
  const chosenServices = services.flatMap((service) => {
    const choice = serviceChoiceOf(service);
    return choice.selected && choice.quantity > 0 ? [{ service, choice }] : [];
  });
  const refund = sale
    ? calculateReturnRefund(
        sale,
        chosenLines.map(({ line, choice }) => ({ unitPrice: line.unit_price, quantity: choice.quantity })),
        chosenServices.map(({ service, choice }) => ({ unitPrice: Number(service.unit_price) || 0, quantity: choice.quantity })),
      )
    : 0;
  const discarded = chosenLines.reduce((sum, { choice }) => sum + choice.discard, 0);
  const returnedNow = new Map(chosenLines.map(({ line, choice }) => [line.id, choice.quantity]));
  const owedBack = confirming ? (recomputeResellerAfterReturn(confirming, lines, returnedNow).reseller_commission_owed_back ?? 0) : 0;
  const shownName = (line: ReturnSaleLine) => displayName(names.get(line.id) ?? "Unknown Item", uppercaseDisplay);

  const askToConfirm = async () => {
    if (!sale) return;
    if (chosenLines.length === 0 && chosenServices.length === 0) {
      toast.error(NOTHING_CHOSEN_MESSAGE);
      return;
    }
    // Read again, so the reseller figures are the sale's as it stands now.
    const fresh = await getSaleById(sale.id).catch(() => null);
    setConfirming((fresh as ReturnSale | null) ?? sale);
  };

  const process = async () => {
    const target = confirming;
    if (!target || guard.current) return;
    guard.current = true;
    setRunning(true);
    let refunded: number;
    try {
      const result = await processSaleReturn(
        target,
        user?.id ?? null,
        reason,
        refund,
        chosenLines.map(({ line, choice }) => ({
          saleItemId: line.id,
          quantity: choice.quantity,
          discardQuantity: choice.discard,
          discardReason: choice.reason,
        })),
        lines,
        chosenServices.map(({ service, choice }) => ({ saleServiceId: service.id, quantity: choice.quantity, unitPrice: Number(service.unit_price) || 0 })),
      );
      refunded = result.refund;
    } catch (error) {
      console.error("Return failed", error);
      void logCrash(error, false, { area: "pos-return" });
      toast.error(RETURN_FAILED_MESSAGE);
      setConfirming(null);
      guard.current = false;
      setRunning(false);
      return;
    }
    // The return is stored from here on: a list that fails to refresh is logged, never reported as a failed return.
    toast.success(`Return processed. Refund amount: ${format(refunded)}`);
    try {
      await refreshTillLists();
      toast.success(STOCK_UPDATED_MESSAGE);
    } catch (error) {
      void logCrash(error, false, { area: "pos-after-return" });
    }
    setConfirming(null);
    guard.current = false;
    setRunning(false);
    onOpenChange(false);
    onSuccess?.();
  };

  return (
    <>
      <Dialog open={open} onOpenChange={(next) => (running ? undefined : onOpenChange(next))}>
        <DialogContent className="flex max-h-[90vh] flex-col sm:max-w-3xl">
          <DialogHeader>
            <DialogTitle>Process Return &amp; Refund</DialogTitle>
            <DialogDescription>Select the items to return for Receipt #{saleId.slice(0, 8).toUpperCase()}</DialogDescription>
          </DialogHeader>
          <div className="min-h-0 overflow-auto">
            <Table>
              <TableHeader>
                <TableRow>
                  <TableHead className="w-8">
                    <span className="sr-only">Return</span>
                  </TableHead>
                  <TableHead>Item</TableHead>
                  <TableHead>Qty Sold</TableHead>
                  <TableHead>Qty to Return</TableHead>
                  <TableHead>Damaged / Discard</TableHead>
                  <TableHead className="text-right">Refund</TableHead>
                </TableRow>
              </TableHeader>
              <TableBody>
                {details.isLoading ? (
                  <TableRow>
                    <TableCell colSpan={6} className="py-6 text-center text-muted-foreground">
                      Loading items from this sale...
                    </TableCell>
                  </TableRow>
                ) : (
                  <>
                    {lines.map((line) => {
                      const remaining = remainingQuantity(line);
                      const choice = choiceOf(line);
                      const name = shownName(line);
                      return (
                        <TableRow key={line.id} data-slot="return-line" className={cn(remaining <= 0 && "opacity-60")}>
                          <TableCell>
                            <Checkbox
                              aria-label={`Return ${name}`}
                              checked={choice.selected}
                              disabled={remaining <= 0 || running}
                              onCheckedChange={(checked) => setLine(line, tickLine(choice, remaining, checked === true))}
                            />
                          </TableCell>
                          <TableCell>
                            <div className="flex flex-wrap items-center gap-1 font-medium">
                              {name}
                              {spot.has(line.product_id) && !line.stock_batch_id && <Badge variant="outline">Spot-Sourced</Badge>}
                            </div>
                            {line.returned_quantity > 0 && (
                              <p className="text-xs text-muted-foreground">{remaining <= 0 ? "Fully returned" : `${line.returned_quantity} already returned`}</p>
                            )}
                            {choice.selected && (
                              <p className="text-xs text-muted-foreground">
                                {choice.quantity - choice.discard} restock • {choice.discard} discard (loss)
                              </p>
                            )}
                          </TableCell>
                          <TableCell className="tabular-nums">{line.quantity}</TableCell>
                          <TableCell>
                            <QuantityStepper
                              value={choice.quantity}
                              disabled={remaining <= 0 || running}
                              decreaseLabel="Decrease return quantity"
                              increaseLabel="Increase return quantity"
                              onChange={(value) => setLine(line, changeQuantity(choice, remaining, value))}
                            />
                          </TableCell>
                          <TableCell>
                            <div className="grid gap-1">
                              <QuantityStepper
                                value={choice.discard}
                                disabled={remaining <= 0 || running}
                                decreaseLabel="Decrease discard quantity"
                                increaseLabel="Increase discard quantity"
                                onChange={(value) => setLine(line, changeDiscard(choice, remaining, value))}
                              />
                              {choice.discard > 0 && (
                                <Select value={choice.reason} onValueChange={(value) => setLine(line, changeReason(choice, value))} disabled={!choice.selected || running}>
                                  <SelectTrigger aria-label="Discard reason" className="h-8 w-44 text-xs">
                                    <SelectValue />
                                  </SelectTrigger>
                                  <SelectContent>
                                    {DISCARD_REASONS.map((option) => (
                                      <SelectItem key={option} value={option}>
                                        {option}
                                      </SelectItem>
                                    ))}
                                  </SelectContent>
                                </Select>
                              )}
                            </div>
                          </TableCell>
                          <TableCell className="text-right tabular-nums">{format(choice.quantity * line.unit_price)}</TableCell>
                        </TableRow>
                      );
                    })}
                    {services.map((service) => {
                      const remaining = serviceRemaining(service);
                      const choice = serviceChoiceOf(service);
                      const unitPrice = Number(service.unit_price) || 0;
                      return (
                        <TableRow key={service.id} data-slot="return-service" className={cn(remaining <= 0 && "opacity-60")}>
                          <TableCell>
                            <Checkbox
                              aria-label={`Return ${service.name}`}
                              checked={choice.selected}
                              disabled={remaining <= 0 || running}
                              onCheckedChange={(checked) => setService(service.id, tickLine(choice, remaining, checked === true))}
                            />
                          </TableCell>
                          <TableCell>
                            <div className="flex items-center gap-1 font-medium">
                              {service.name}
                              <Badge variant="secondary">Service</Badge>
                            </div>
                            <p className="text-xs text-muted-foreground">{Number(service.returned_quantity) || 0} already returned</p>
                          </TableCell>
                          <TableCell className="tabular-nums">{service.quantity}</TableCell>
                          <TableCell>
                            {choice.selected ? (
                              <QuantityStepper
                                value={choice.quantity}
                                disabled={running}
                                decreaseLabel="Decrease return quantity"
                                increaseLabel="Increase return quantity"
                                onChange={(value) => setService(service.id, changeQuantity(choice, remaining, value))}
                              />
                            ) : (
                              "-"
                            )}
                          </TableCell>
                          <TableCell className="text-xs text-muted-foreground">Non-stock</TableCell>
                          <TableCell className="text-right tabular-nums">{choice.selected ? format(choice.quantity * unitPrice) : "-"}</TableCell>
                        </TableRow>
                      );
                    })}
                  </>
                )}
              </TableBody>
            </Table>
          </div>
          <div className="grid gap-1.5">
            <Label htmlFor="return-reason">Reason for Return</Label>
            <Textarea
              id="return-reason"
              value={reason}
              onChange={(event) => setReason(event.target.value)}
              placeholder="e.g. Expired product, customer change of mind, incorrect dosage"
              rows={2}
            />
          </div>
          <p className="text-right text-sm font-semibold" data-slot="return-refund">
            Total Refund: {format(refund)}
          </p>
          <DialogFooter>
            <Button type="button" variant="outline" disabled={running} onClick={() => onOpenChange(false)}>
              Cancel
            </Button>
            <Button type="button" disabled={running || details.isLoading} onClick={() => void askToConfirm()}>
              Confirm Return &amp; Refund
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
      <Dialog open={confirming !== null} onOpenChange={(next) => !next && !running && setConfirming(null)}>
        <DialogContent className="sm:max-w-lg">
          <DialogHeader>
            <DialogTitle>Confirm Return &amp; Refund</DialogTitle>
            <DialogDescription>You are about to process a return for the following item(s):</DialogDescription>
          </DialogHeader>
          <ul className="grid gap-1 text-sm">
            {chosenLines.map(({ line, choice }) => (
              <li key={line.id}>
                {choice.quantity}x {shownName(line)} ({format(choice.quantity * line.unit_price)})
                {choice.discard > 0 && (
                  <span className="block text-xs text-muted-foreground">
                    {choice.quantity - choice.discard} restocked • {choice.discard} discarded as loss ({choice.reason || "Damaged"})
                  </span>
                )}
              </li>
            ))}
            {chosenServices.map(({ service, choice }) => (
              <li key={service.id}>
                {choice.quantity}x {service.name} <Badge variant="secondary">Service</Badge> ({format(choice.quantity * (Number(service.unit_price) || 0))})
              </li>
            ))}
          </ul>
          <p className="font-semibold">Total Refund: {format(refund)}</p>
          {discarded > 0 && (
            <p className="text-sm">
              Note: {discarded} damaged/compromised item(s) will be written off as inventory loss and will not re-enter saleable stock.
            </p>
          )}
          {owedBack > 0 && (
            <p className="text-sm">
              The reseller was already paid commission on this sale; {format(owedBack)} of it is owed back.
            </p>
          )}
          <p className="text-sm text-muted-foreground">
            <strong>Consequences:</strong> Sound returned quantities will be restocked into inventory batches, discarded items will be written off as
            damage loss, and this sale will be updated in the transaction history. This action cannot be undone.
          </p>
          <DialogFooter>
            <Button type="button" variant="outline" disabled={running} onClick={() => setConfirming(null)}>
              Cancel
            </Button>
            <Button type="button" disabled={running} onClick={() => void process()}>
              Yes, Process Return
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </>
  );
}
