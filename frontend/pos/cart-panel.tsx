"use client";

/**
 * The cart panel: the prescription lock banner, the reseller-sale picker, the lines, the totals with
 * the discount or reward, the action row (Request, Hold, Clear and any further actions) and Charge.
 */
import { ArrowRight, Eraser, Lock, PauseCircle, ShoppingCart, ClipboardList } from "lucide-react";
import Link from "next/link";
import { useRef, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui";
import { CartDiscount, type CartDiscountProps } from "./cart-discount";
import { CartLineRow } from "./cart-line-row";
import type { CartLine, MarkupType } from "./cart-types";
import { ResellerSalePicker } from "./reseller-sale-picker";
import { displayName, useTillSettings } from "./till-settings";

export const RESELLER_TYPE_REQUIRED_MESSAGE = "Choose who this reseller sale is for: a Reseller Agent or Store Markup";
export const RESELLER_SHAKE_MS = 1500;

/** The address of the prescription form for the prescription the cart is locked to. */
export const editPrescriptionHref = (prescriptionId: string) => `/prescriptions?action=add&edit_rx=${encodeURIComponent(prescriptionId)}`;

/** Which totals rows show: the subtotal when tax or discount is above 0, VAT when the rate or the tax is. */
export function visibleTotalRows(tax: number, discountAmount: number, vatRate: number) {
  return { subtotal: tax > 0 || discountAmount > 0, vat: vatRate > 0 || tax > 0, discount: discountAmount > 0 };
}

/** The cart as the panel reads it (the result of `usePOSCart`). */
export interface CartPanelCart {
  cart: CartLine[];
  subtotal: number;
  tax: number;
  total: number;
  calculatedDiscount: number;
  isResellerSale: boolean;
  markupType: MarkupType | null;
  updateQuantity(id: string, quantity: number): void;
  removeFromCart(id: string): void;
  updateUnitPrice(id: string, price: number): void;
  clearCart(): void;
  setIsResellerSale(on: boolean): void;
  setMarkupType(type: MarkupType): void;
}

export interface CartPanelProps {
  cart: CartPanelCart;
  discount: Omit<CartDiscountProps, "canApplyDiscounts">;
  canApplyDiscounts: boolean;
  canHoldSales: boolean;
  /** The prescription the cart is locked to, or null. */
  dispensedRxId: string | null;
  heldCount: number;
  onOpenHeld(): void;
  onHold(): void;
  onRequest(): void;
  /** "Clear": asks before emptying the cart. */
  onClear(): void;
  onCharge(): void;
  onOpenSpotSourcing(line: CartLine): void;
  /** Further buttons of the action row (the quote preview). */
  extraActions?: ReactNode;
}

export function CartPanel({
  cart,
  discount,
  canApplyDiscounts,
  canHoldSales,
  dispensedRxId,
  heldCount,
  onOpenHeld,
  onHold,
  onRequest,
  onClear,
  onCharge,
  onOpenSpotSourcing,
  extraActions,
}: CartPanelProps) {
  const settings = useTillSettings();
  const format = useFormatCurrency();
  const [shaking, setShaking] = useState(false);
  const picker = useRef<HTMLDivElement>(null);
  const shakeTimer = useRef<number | undefined>(undefined);
  const locked = dispensedRxId !== null;
  const hasLines = cart.cart.length > 0;
  const rows = visibleTotalRows(cart.tax, cart.calculatedDiscount, settings.vatRate);

  const charge = () => {
    if (cart.isResellerSale && !cart.markupType) {
      toast.error(RESELLER_TYPE_REQUIRED_MESSAGE);
      picker.current?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
      setShaking(true);
      window.clearTimeout(shakeTimer.current);
      shakeTimer.current = window.setTimeout(() => setShaking(false), RESELLER_SHAKE_MS);
      return;
    }
    onCharge();
  };

  return (
    <section data-slot="cart-panel" aria-label="Cart" className="flex min-h-0 flex-1 flex-col gap-3">
      {locked && (
        <div
          data-slot="prescription-lock-banner"
          role="status"
          className="flex items-center justify-between gap-2 rounded-md border border-amber-500 bg-amber-50 px-3 py-2 text-sm text-amber-900 dark:bg-amber-950 dark:text-amber-100"
        >
          <span className="flex items-center gap-2">
            <Lock aria-hidden="true" className="size-4" />
            Cart locked to this prescription
          </span>
          <Link href={editPrescriptionHref(dispensedRxId)} className="font-medium underline underline-offset-2">
            Edit prescription
          </Link>
        </div>
      )}
      <ResellerSalePicker
        ref={picker}
        hasLines={hasLines}
        enabled={settings.markupSalesEnabled}
        isResellerSale={cart.isResellerSale}
        markupType={cart.markupType}
        setIsResellerSale={cart.setIsResellerSale}
        setMarkupType={cart.setMarkupType}
        className={cn(shaking && "animate-attention-shake")}
      />
      <div data-slot="cart-lines" className="min-h-[120px] flex-1 overflow-y-auto">
        {hasLines ? (
          cart.cart.map((line) => (
            <CartLineRow
              key={line.id}
              line={line}
              name={displayName(line.name, settings.uppercaseDisplay)}
              isLocked={locked}
              isResellerSale={cart.isResellerSale}
              canOverridePrice={settings.canOverridePrice}
              updateQuantity={cart.updateQuantity}
              removeFromCart={cart.removeFromCart}
              updateUnitPrice={cart.updateUnitPrice}
              onOpenSpotSourcing={onOpenSpotSourcing}
            />
          ))
        ) : (
          <div className="flex h-full min-h-[120px] flex-col items-center justify-center gap-1 text-center text-muted-foreground">
            <ShoppingCart aria-hidden="true" className="size-8" />
            <p className="text-sm font-medium">Cart is empty</p>
            <p className="text-xs">Tap products to add them to the cart</p>
          </div>
        )}
      </div>
      <div data-slot="cart-totals" className="grid gap-1.5 border-t pt-3 text-sm">
        {heldCount > 0 && (
          <div className="flex items-center justify-between rounded-md bg-amber-50 px-2 py-1 text-amber-900 dark:bg-amber-950 dark:text-amber-100">
            <span>{heldCount} on hold</span>
            <Button type="button" variant="link" className="h-auto p-0 text-amber-900 dark:text-amber-100" onClick={onOpenHeld}>
              View
            </Button>
          </div>
        )}
        {rows.subtotal && (
          <div className="flex justify-between">
            <span>Subtotal</span>
            <span className="tabular-nums">{format(cart.subtotal)}</span>
          </div>
        )}
        {rows.vat && (
          <div className="flex justify-between">
            <span>VAT ({settings.vatRate}%)</span>
            <span className="tabular-nums">{format(cart.tax)}</span>
          </div>
        )}
        <CartDiscount {...discount} canApplyDiscounts={canApplyDiscounts} />
        {rows.discount && (
          <div data-slot="cart-discount-amount" className="flex justify-end text-emerald-700 dark:text-emerald-400">
            <span className="tabular-nums">-{format(cart.calculatedDiscount)}</span>
          </div>
        )}
        <div className="flex justify-between text-base font-semibold">
          <span>Total</span>
          <span data-slot="cart-total" className="tabular-nums">
            {format(cart.total)}
          </span>
        </div>
      </div>
      <div data-slot="cart-actions" className="flex flex-wrap gap-2">
        <Button type="button" variant="outline" size="sm" title="Request Item" onClick={onRequest}>
          <ClipboardList aria-hidden="true" />
          Request
        </Button>
        {hasLines && canHoldSales && (
          <Button type="button" variant="outline" size="sm" title="Hold Sale" onClick={onHold}>
            <PauseCircle aria-hidden="true" />
            Hold
          </Button>
        )}
        {hasLines && !locked && (
          <Button type="button" variant="outline" size="sm" title="Clear cart" onClick={onClear}>
            <Eraser aria-hidden="true" />
            Clear
          </Button>
        )}
        {hasLines && extraActions}
      </div>
      <Button type="button" size="lg" className="h-12 w-full text-base" disabled={!hasLines} onClick={charge}>
        Charge {format(cart.total)}
        <ArrowRight aria-hidden="true" />
      </Button>
    </section>
  );
}
