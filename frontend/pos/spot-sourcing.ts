/**
 * Spot sourcing: a line bought in on the spot from a partner store and sold on at once. Pure rules
 * for changing a cart line's sourcing and for the figures the sourcing dialog shows.
 */
import { applySpotSourcingConfig, withQuantity } from "./cart-lines";
import { roundMoney } from "@/foundation/money";
import {
  SPOT_SOURCED_ID_SUFFIX,
  lineProductId,
  type AddToCartOptions,
  type CartLine,
  type CartProduct,
  type SourcingPaymentSource,
  type SpotSourcingConfig,
} from "./cart-types";

/** How a line of more units than the shelf holds is shared between the shelf and outside. */
export interface SpotSourcingSplit {
  split: true;
  shelfQuantity: number;
  spotQuantity: number;
}

export const REMOVED_NO_SHELF_STOCK_SUFFIX = " removed from cart (no shelf stock available)";

export interface SpotSourcingUpdate {
  cart: CartLine[];
  /** The name of a line taken out because the shelf cannot supply it. */
  removedName: string | null;
}

function withoutSourcing(line: CartLine): CartLine {
  const { is_spot_sourced: _spot, sourcing_cost: _cost, sourcing_payment_source: _source, sourcing_partner: _partner, ...rest } = line;
  return rest;
}

const isSpotHalf = (line: CartLine) => line.id.endsWith(SPOT_SOURCED_ID_SUFFIX);

function revertToShelf(
  cart: CartLine[],
  line: CartLine,
  currentStock: number,
  allowSaleWithoutStock: boolean,
  isResellerSale: boolean,
): SpotSourcingUpdate {
  const dropped = cart.filter((other) => other.id !== line.id);
  if (isSpotHalf(line)) return { cart: dropped, removedName: line.name || "Spot-sourced item" };
  if (currentStock <= 0 && !allowSaleWithoutStock) return { cart: dropped, removedName: line.name || "Item" };
  const quantity = allowSaleWithoutStock ? line.quantity : Math.min(line.quantity, currentStock);
  const shelf = withoutSourcing({ ...line, unit_price: isResellerSale ? line.unit_price : line.original_unit_price });
  return { cart: cart.map((other) => (other.id === line.id ? withQuantity(shelf, quantity) : other)), removedName: null };
}

/**
 * Applies the sourcing dialog's config to a line. A split leaves a shelf line of the shelf quantity
 * at the line's price and adds a spot line of the rest at the dialog's price, both at the end of the
 * cart. No config ("Revert to Shelf") takes the line back to the shelf, or out of the cart when the
 * shelf cannot supply it.
 */
export function updateCartSpotSourcing(
  cart: CartLine[],
  lineId: string,
  config: Omit<SpotSourcingConfig, "isSpotSourced"> | null | undefined,
  currentStock: number,
  allowSaleWithoutStock: boolean,
  isResellerSale: boolean,
  split?: SpotSourcingSplit | null,
): SpotSourcingUpdate {
  const line = cart.find((other) => other.id === lineId);
  if (!line) return { cart, removedName: null };
  if (!config) return revertToShelf(cart, line, currentStock, allowSaleWithoutStock, isResellerSale);

  if (split && split.shelfQuantity > 0 && split.spotQuantity > 0) {
    const productId = lineProductId(line);
    const spotId = productId + SPOT_SOURCED_ID_SUFFIX;
    const shelf = withQuantity(withoutSourcing({ ...line, id: productId, product_id: productId }), split.shelfQuantity);
    const spot = applySpotSourcingConfig(
      { ...line, id: spotId, product_id: productId },
      { ...config, quantity: split.spotQuantity },
    );
    return { cart: [...cart.filter((other) => other.id !== productId && other.id !== spotId), shelf, spot], removedName: null };
  }
  return {
    cart: cart.map((other) => (other.id === lineId ? applySpotSourcingConfig(line, config) : other)),
    removedName: null,
  };
}

/** What the sourcing dialog starts from: a cart line, or a product not yet in the cart. */
export type SpotSourcingSubject = { line: CartLine; product?: CartProduct | null } | { line?: null; product: CartProduct };

export interface SpotSourcingStart {
  name: string;
  listPrice: number;
  defaultCost: number;
  shelfStock: number;
  quantity: number;
  paymentSource: SourcingPaymentSource;
  partner: string;
  alreadySpotSourced: boolean;
}

const finiteOr = (value: unknown, fallback: number) => {
  const number = Number(value);
  return value !== null && value !== undefined && Number.isFinite(number) ? number : fallback;
};

export function spotSourcingStart(subject: SpotSourcingSubject): SpotSourcingStart {
  const { line, product } = subject;
  return {
    name: line?.name || product?.name || "Product",
    listPrice: finiteOr(line?.unit_price ?? product?.unit_price, 0),
    defaultCost: finiteOr(line?.sourcing_cost ?? line?.cost_price ?? product?.cost_price, 0),
    shelfStock: Math.max(0, finiteOr(line?.stock ?? product?.stock, 0)),
    quantity: line?.quantity ?? 1,
    paymentSource: line?.sourcing_payment_source ?? "cash_drawer",
    partner: line?.sourcing_partner ?? "",
    alreadySpotSourced: line?.is_spot_sourced === true,
  };
}

export type SpotAllocation = "split" | "all_outside";

export interface SpotSourcingInput {
  cost: string;
  price: string;
  quantity: string;
  allocation: SpotAllocation;
}

export interface SpotSourcingFigures {
  cost: number;
  price: number;
  quantity: number;
  /** The shelf covers part of the quantity, so the cashier chooses how to allocate. */
  offersAllocation: boolean;
  splitting: boolean;
  shelfQuantity: number;
  spotQuantity: number;
  unitProfit: number;
  estimatedProfit: number;
  /** Percent of the selling price, not rounded. */
  margin: number;
}

const parsedOrZero = (text: string) => {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
};

/** The dialog's figures from what is typed; anything unreadable counts as 0, or 1 for the quantity. */
export function spotSourcingFigures(start: SpotSourcingStart, input: SpotSourcingInput): SpotSourcingFigures {
  const cost = Math.max(0, parsedOrZero(input.cost));
  const price = Math.max(0, parsedOrZero(input.price));
  const typedQuantity = Number.parseInt(input.quantity, 10);
  const quantity = Math.max(1, Number.isFinite(typedQuantity) ? typedQuantity : 1);
  const shelf = start.shelfStock;
  const offersAllocation = shelf > 0 && quantity > shelf && !start.alreadySpotSourced;
  const splitting = offersAllocation && input.allocation === "split";
  const shelfQuantity = splitting ? shelf : 0;
  const spotQuantity = splitting ? quantity - shelf : quantity;
  const unitProfit = price - cost;
  const estimatedProfit = splitting
    ? roundMoney(shelfQuantity * (start.listPrice - start.defaultCost) + spotQuantity * unitProfit)
    : roundMoney(unitProfit * quantity);
  return {
    cost,
    price,
    quantity,
    offersAllocation,
    splitting,
    shelfQuantity,
    spotQuantity,
    unitProfit,
    estimatedProfit,
    margin: price === 0 ? 0 : (unitProfit / price) * 100,
  };
}

/** The config (and split) the dialog hands over on confirming. */
export function spotSourcingResult(
  figures: SpotSourcingFigures,
  paymentSource: SourcingPaymentSource,
  partner: string,
): { config: SpotSourcingConfig; split: SpotSourcingSplit | null } {
  const trimmed = partner.trim();
  return {
    config: {
      isSpotSourced: true,
      sourcingCost: figures.cost,
      paymentSource,
      partner: trimmed === "" ? undefined : trimmed,
      quantity: figures.spotQuantity,
      sellingPrice: figures.price,
    },
    split: figures.splitting
      ? { split: true, shelfQuantity: figures.shelfQuantity, spotQuantity: figures.spotQuantity }
      : null,
  };
}

/** What the checkout screen lends the sourcing dialog to add a product not yet in the cart. */
export interface SpotSourceTarget {
  addToCart(product: CartProduct, options: AddToCartOptions): void;
  searchText: string;
  setSearchText(text: string): void;
}

/**
 * Adds a product not yet in the cart as a spot-sourced line of the whole requested quantity at the
 * dialog's price, then clears a search text that is not blank.
 */
export function handleSpotSourceConfirm(
  product: CartProduct,
  config: SpotSourcingConfig,
  quantity: number,
  price: number,
  target: SpotSourceTarget,
): void {
  target.addToCart(product, { ...config, quantity, sellingPrice: price });
  if (target.searchText.trim() !== "") target.setSearchText("");
}
