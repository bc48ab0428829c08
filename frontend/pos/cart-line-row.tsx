"use client";

/**
 * One cart line: its name, price, quantity steppers and field, subtotal and remove button; a drag
 * to the left beyond 70 px (or a fling faster than 500 px/s) removes it. A line whose quantity has
 * just risen is tinted for a moment and brought into view. While the cart is locked to a
 * prescription the quantity is shown but cannot change and the line cannot be removed.
 */
import { Minus, Plus, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type PointerEvent, type RefObject } from "react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { cn } from "@/foundation/format/cn";
import { Badge, Button, Input } from "@/foundation/ui";
import { CartLinePrice } from "./cart-line-price";
import { isServiceLine, type CartLine } from "./cart-types";
import { SpotSourcingChip } from "./spot-sourcing-chip";

export const SWIPE_REMOVE_DISTANCE = 70;
export const SWIPE_REMOVE_SPEED = 500;
export const RISE_TINT_MS = 1200;

/** A drag that removes the line: beyond the distance to the left, or a fling to the left beyond the speed (px/s). */
export function swipeRemoves(dx: number, velocity: number): boolean {
  return dx < -SWIPE_REMOVE_DISTANCE || (dx < 0 && velocity < -SWIPE_REMOVE_SPEED);
}

/** The whole number typed, or null when it does not read as one. */
export function parseWholeQuantity(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  return Number(trimmed);
}

export interface CartLineRowProps {
  line: CartLine;
  name: string;
  isLocked: boolean;
  isResellerSale: boolean;
  canOverridePrice: boolean;
  updateQuantity(id: string, quantity: number): void;
  removeFromCart(id: string): void;
  updateUnitPrice(id: string, price: number): void;
  onOpenSpotSourcing(line: CartLine): void;
}

function QuantityField({ line, name, updateQuantity }: Pick<CartLineRowProps, "line" | "name" | "updateQuantity">) {
  const [text, setText] = useState(String(line.quantity));
  useEffect(() => setText(String(line.quantity)), [line.quantity]);
  const apply = () => {
    const quantity = parseWholeQuantity(text);
    if (quantity === null || quantity === line.quantity) {
      setText(String(line.quantity));
      return;
    }
    updateQuantity(line.id, quantity);
  };
  return (
    <Input
      type="text"
      inputMode="numeric"
      aria-label={`Quantity of ${name}`}
      className="h-8 w-12 px-1 text-center text-sm tabular-nums"
      value={text}
      onChange={(event) => setText(event.target.value)}
      onFocus={(event) => event.currentTarget.select()}
      onBlur={apply}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          apply();
        }
      }}
    />
  );
}

/** Tints the row for a moment whenever its quantity rises (or it first appears), bringing it into view. */
function useRiseTint(quantity: number, row: RefObject<HTMLElement | null>): boolean {
  const [tinted, setTinted] = useState(true);
  const previous = useRef<number | null>(null);
  useEffect(() => {
    const risen = previous.current === null || quantity > previous.current;
    previous.current = quantity;
    if (!risen) return;
    setTinted(true);
    const element = row.current;
    if (element && typeof element.scrollIntoView === "function") {
      const box = element.getBoundingClientRect();
      const parent = element.closest("[data-slot=cart-lines]")?.getBoundingClientRect();
      const outOfSight = parent ? box.top < parent.top || box.bottom > parent.bottom : false;
      if (outOfSight) element.scrollIntoView({ block: "nearest" });
    }
    const timer = window.setTimeout(() => setTinted(false), RISE_TINT_MS);
    return () => window.clearTimeout(timer);
  }, [quantity, row]);
  return tinted;
}

export function CartLineRow({
  line,
  name,
  isLocked,
  isResellerSale,
  canOverridePrice,
  updateQuantity,
  removeFromCart,
  updateUnitPrice,
  onOpenSpotSourcing,
}: CartLineRowProps) {
  const format = useFormatCurrency();
  const row = useRef<HTMLDivElement>(null);
  const tinted = useRiseTint(line.quantity, row);
  const [fullName, setFullName] = useState(false);
  const [offset, setOffset] = useState(0);
  const drag = useRef<{ x: number; y: number; lastX: number; lastTime: number; velocity: number; active: boolean } | null>(null);
  const service = isServiceLine(line);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (isLocked || event.button !== 0) return;
    if ((event.target as HTMLElement).closest("button, input, select, a")) return;
    drag.current = { x: event.clientX, y: event.clientY, lastX: event.clientX, lastTime: event.timeStamp, velocity: 0, active: false };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    if (!state) return;
    const dx = event.clientX - state.x;
    if (!state.active) {
      if (Math.abs(dx) < 8) return;
      if (Math.abs(event.clientY - state.y) > Math.abs(dx)) {
        drag.current = null;
        return;
      }
      state.active = true;
      event.currentTarget.setPointerCapture?.(event.pointerId);
    }
    const elapsed = event.timeStamp - state.lastTime;
    if (elapsed > 0) state.velocity = ((event.clientX - state.lastX) / elapsed) * 1000;
    state.lastX = event.clientX;
    state.lastTime = event.timeStamp;
    setOffset(Math.min(0, dx));
  };
  const onPointerEnd = (event: PointerEvent<HTMLDivElement>) => {
    const state = drag.current;
    drag.current = null;
    if (!state?.active) return;
    const dx = event.clientX - state.x;
    setOffset(0);
    if (swipeRemoves(dx, state.velocity)) removeFromCart(line.id);
  };

  return (
    <div ref={row} data-slot="cart-line" data-line-id={line.id} className="relative overflow-hidden rounded-md">
      {offset < 0 && (
        <div aria-hidden="true" className="absolute inset-0 flex items-center justify-end bg-destructive pr-4 text-white">
          <Trash2 className="size-5" />
        </div>
      )}
      <div
        className={cn(
          "relative grid gap-1 border-b bg-background p-2 transition-shadow duration-700",
          tinted && "ring-2 ring-primary/50 ring-inset",
          offset === 0 && "transition-transform",
        )}
        style={offset < 0 ? { transform: `translateX(${offset}px)` } : undefined}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
      >
        <div className="flex items-start gap-2">
          <div className="min-w-0 flex-1">
            <button
              type="button"
              className={cn("text-left text-sm leading-snug font-medium", !fullName && "line-clamp-2")}
              aria-expanded={fullName}
              onClick={() => setFullName((shown) => !shown)}
            >
              {name}
            </button>
            {service && (
              <Badge variant="secondary" className="ml-1 align-middle text-[10px]">
                Service
              </Badge>
            )}
            <div>
              <CartLinePrice
                lineId={line.id}
                unitPrice={line.unit_price}
                listPrice={line.original_unit_price}
                isResellerSale={isResellerSale}
                canOverridePrice={canOverridePrice}
                updateUnitPrice={updateUnitPrice}
              />
            </div>
          </div>
          <div className="flex shrink-0 flex-col items-end gap-1">
            <span className="text-sm font-semibold tabular-nums">{format(line.subtotal)}</span>
            {!isLocked && (
              <Button
                type="button"
                variant="ghost"
                size="icon"
                className="size-7 text-muted-foreground"
                aria-label={`Remove ${name} from cart`}
                onClick={() => removeFromCart(line.id)}
              >
                <Trash2 aria-hidden="true" />
              </Button>
            )}
          </div>
        </div>
        <div className="flex items-center gap-1">
          {isLocked ? (
            <span className="text-xs text-muted-foreground">Qty: {line.quantity}</span>
          ) : (
            <>
              <Button
                type="button"
                variant="outline"
                size="icon"
                className="size-8"
                aria-label="Decrease quantity"
                onClick={() => updateQuantity(line.id, line.quantity - 1)}
              >
                <Minus aria-hidden="true" />
              </Button>
              <QuantityField line={line} name={name} updateQuantity={updateQuantity} />
              <Button
                type="button"
                variant="outline"
                size="icon"
                className="size-8"
                aria-label="Increase quantity"
                onClick={() => updateQuantity(line.id, line.quantity + 1)}
              >
                <Plus aria-hidden="true" />
              </Button>
            </>
          )}
        </div>
        <SpotSourcingChip line={line} isPrescriptionLocked={isLocked} onOpen={onOpenSpotSourcing} />
      </div>
    </div>
  );
}
