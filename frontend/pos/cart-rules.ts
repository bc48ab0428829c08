/**
 * The cashier-facing rules of the cart: when a product may be added or a quantity raised, and what
 * the cashier is told. Pure: each rule takes the lines and gives the new lines (or none, for a
 * refusal) with the message to show. A refusal never changes the cart.
 */
import {
  applySpotSourcingConfig,
  buildNewCartItem,
  buildNewServiceCartItem,
  withQuantity,
} from "./cart-lines";
import { isServiceLine, type AddToCartOptions, type CartLine, type CartProduct, type CartService } from "./cart-types";
import { formatBackorderWarning, formatInsufficientStock } from "./stock-wording";

export type CartNoticeTone = "success" | "warning" | "error";

export interface CartNotice {
  tone: CartNoticeTone;
  text: string;
}

export interface CartChange {
  /** The new lines; absent when the cart stays as it is. */
  cart?: CartLine[];
  notice?: CartNotice;
  /** The line taken out, so that the removal can be undone. */
  removed?: CartLine;
}

export interface CartRuleContext {
  allowSaleWithoutStock: boolean;
  canSeeQuantities: boolean;
  /** The till's product list. */
  products: readonly CartProduct[];
  /** A name as the store shows it. */
  displayName: (name: string) => string;
}

const replaceLine = (cart: CartLine[], line: CartLine) => cart.map((other) => (other.id === line.id ? line : other));

export function removeCartLine(cart: CartLine[], id: string, context: Pick<CartRuleContext, "displayName">): CartChange {
  const removed = cart.find((line) => line.id === id);
  if (!removed) return {};
  return {
    cart: cart.filter((line) => line.id !== id),
    removed,
    notice: { tone: "success", text: `${context.displayName(removed.name)} removed from cart` },
  };
}

/** The cart with the removed line back at the end, unless a line with its id came back meanwhile. */
export function undoRemoval(cart: CartLine[], removed: CartLine): CartLine[] {
  return cart.some((line) => line.id === removed.id) ? cart : [...cart, removed];
}

export function changeCartQuantity(cart: CartLine[], id: string, quantity: number, context: CartRuleContext): CartChange {
  const line = cart.find((other) => other.id === id);
  if (!line) return {};
  if (quantity <= 0) return removeCartLine(cart, id, context);
  if (isServiceLine(line)) return { cart: replaceLine(cart, withQuantity(line, quantity)) };

  let notice: CartNotice | undefined;
  const product = context.products.find((candidate) => candidate.id === line.id);
  const stock = product?.stock ?? 0;
  if (product && quantity > stock && !line.is_spot_sourced) {
    if (!context.allowSaleWithoutStock) {
      return { notice: { tone: "warning", text: formatInsufficientStock(stock, context.canSeeQuantities) } };
    }
    // Warn once, when the line first goes beyond the stock; later raises are already known to be owed.
    if (line.quantity <= stock) {
      notice = { tone: "warning", text: formatBackorderWarning(stock, quantity, context.canSeeQuantities) };
    }
  }
  return { cart: replaceLine(cart, withQuantity(line, quantity)), notice };
}

export function addProductToCart(
  cart: CartLine[],
  product: CartProduct,
  options: AddToCartOptions | undefined,
  context: CartRuleContext,
): CartChange {
  const name = context.displayName(product.name);
  const stock = product.stock ?? 0;
  const spotSourced = options?.isSpotSourced === true;
  const existing = cart.find((line) => line.id === product.id);

  if (existing) {
    if (spotSourced) {
      const quantity = options.quantity !== undefined && options.quantity > 0 ? options.quantity : existing.quantity + 1;
      return {
        cart: replaceLine(cart, applySpotSourcingConfig(existing, { ...options, quantity })),
        notice: { tone: "success", text: `${name} added as spot-sourced` },
      };
    }
    if (context.allowSaleWithoutStock || existing.is_spot_sourced || existing.quantity < stock) {
      return changeCartQuantity(cart, existing.id, existing.quantity + 1, context);
    }
    return { notice: { tone: "warning", text: formatInsufficientStock(stock, context.canSeeQuantities) } };
  }

  if (!(stock > 0 || context.allowSaleWithoutStock || spotSourced)) {
    return { notice: { tone: "error", text: "This item is out of stock" } };
  }
  const line = buildNewCartItem(product, options);
  let notice: CartNotice;
  if (spotSourced) notice = { tone: "success", text: `${name} added as spot-sourced` };
  else if (stock > 0) notice = { tone: "success", text: `${name} added to cart` };
  else notice = { tone: "warning", text: formatBackorderWarning(stock, line.quantity, context.canSeeQuantities) };
  return { cart: [...cart, line], notice };
}

export function addServiceToCart(
  cart: CartLine[],
  service: CartService,
  quantity: number,
  context: Pick<CartRuleContext, "displayName">,
): CartChange {
  const line = buildNewServiceCartItem(service, quantity);
  const existing = cart.find((other) => other.id === service.id);
  if (existing) return { cart: replaceLine(cart, withQuantity(existing, existing.quantity + line.quantity)) };
  return { cart: [...cart, line], notice: { tone: "success", text: `${context.displayName(line.name)} added to cart` } };
}
