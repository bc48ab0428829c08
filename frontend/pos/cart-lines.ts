/**
 * Building and repricing cart lines. Pure: each function returns new lines and leaves its inputs
 * untouched; a line's `subtotal` is always its unit price times its quantity, rounded.
 */
import { roundMoney } from "@/foundation/money";
import {
  isServiceLine,
  lineProductId,
  type AddToCartOptions,
  type CartLine,
  type CartProduct,
  type CartService,
  type SpotSourcingConfig,
} from "./cart-types";

/** Catalog prices and costs closer than this are the same price. */
const PRICE_EPSILON = 0.001;

function priced<T extends CartLine>(line: T): T {
  return { ...line, subtotal: roundMoney(line.unit_price * line.quantity) };
}

export function withQuantity(line: CartLine, quantity: number): CartLine {
  return priced({ ...line, quantity });
}

/** A price override; a negative price is taken as 0. */
export function withUnitPrice(line: CartLine, price: number): CartLine {
  return priced({ ...line, unit_price: Math.max(price, 0) });
}

/** The sourcing fields of a spot-sourced line: the config's, else the line's, else the defaults. */
function sourcingFields(config: Omit<SpotSourcingConfig, "isSpotSourced">, fallback: CartLine) {
  return {
    is_spot_sourced: true,
    sourcing_cost: config.sourcingCost ?? fallback.sourcing_cost ?? fallback.cost_price ?? 0,
    sourcing_payment_source: config.paymentSource ?? fallback.sourcing_payment_source ?? "cash_drawer",
    sourcing_partner: config.partner ?? fallback.sourcing_partner ?? "",
  } as const;
}

/** A new line for a catalog product at its list price, or at the options' price and quantity. */
export function buildNewCartItem(product: CartProduct, options?: AddToCartOptions): CartLine {
  const quantity = options?.quantity !== undefined && options.quantity > 0 ? options.quantity : 1;
  const unitPrice = options?.sellingPrice !== undefined ? Math.max(0, options.sellingPrice) : product.unit_price;
  const line: CartLine = {
    ...product,
    unit_price: unitPrice,
    original_unit_price: product.unit_price,
    cost_price: product.cost_price ?? 0,
    stock: product.stock,
    quantity,
    subtotal: 0,
  };
  return priced(options?.isSpotSourced ? { ...line, ...sourcingFields(options, line) } : line);
}

/** A line for a service; a quantity of 0 or less counts as 1. */
export function buildNewServiceCartItem(service: CartService, quantity = 1): CartLine {
  const price = Math.max(0, service.price);
  return priced({
    id: service.id,
    name: service.name,
    generic_name: service.category ?? "",
    category_id: service.category ?? "",
    strength: "",
    barcode: service.code ?? "",
    unit_price: price,
    original_unit_price: price,
    cost_price: 0,
    stock: null,
    quantity: quantity > 0 ? quantity : 1,
    subtotal: 0,
    item_type: "service",
    is_spot_sourced: false,
  });
}

/** The line sourced outside the shelf: the config's quantity when above 0, its price and sourcing. */
export function applySpotSourcingConfig(line: CartLine, config: Omit<SpotSourcingConfig, "isSpotSourced">): CartLine {
  return priced({
    ...line,
    ...sourcingFields(config, line),
    quantity: config.quantity !== undefined && config.quantity > 0 ? config.quantity : line.quantity,
    unit_price: config.sellingPrice !== undefined ? Math.max(0, config.sellingPrice) : line.unit_price,
  });
}

/** Every line back at its list price, as when a reseller sale is turned off. */
export function resetToListPrices(lines: readonly CartLine[]): CartLine[] {
  return lines.map((line) => priced({ ...line, unit_price: line.original_unit_price }));
}

/**
 * The catalog rows of the given product ids. A single pass over the list with a small set of wanted
 * ids: far cheaper than indexing a list of tens of thousands of products for a cart of a few hundred.
 */
function productsById(products: readonly CartProduct[], ids: ReadonlySet<string>): Map<string, CartProduct> {
  const found = new Map<string, CartProduct>();
  if (ids.size === 0) return found;
  for (const product of products) if (ids.has(product.id)) found.set(product.id, product);
  return found;
}

export interface RepriceResult {
  /** The repriced lines, or the very same array when nothing changed. */
  cart: CartLine[];
  /** Names of the lines whose list price changed (a change of cost alone is not named). */
  repricedNames: string[];
}

/**
 * Brings the lines up to the catalog's current list price and cost. A markup or price cut on a line
 * is kept on top of the new list price. Service lines and products missing from the catalog stay.
 */
export function repriceCartFromCatalog(lines: CartLine[], products: readonly CartProduct[]): RepriceResult {
  const lookup = productsById(products, new Set(lines.filter((line) => !isServiceLine(line)).map(lineProductId)));
  const repricedNames: string[] = [];
  let changed = false;
  const cart = lines.map((line) => {
    if (isServiceLine(line)) return line;
    const product = lookup.get(lineProductId(line));
    if (!product) return line;
    const listPrice = product.unit_price;
    const cost = product.cost_price ?? line.cost_price;
    const priceChanged = Math.abs(listPrice - line.original_unit_price) > PRICE_EPSILON;
    const costChanged = Math.abs(cost - line.cost_price) > PRICE_EPSILON;
    if (!priceChanged && !costChanged) return line;
    changed = true;
    if (priceChanged) repricedNames.push(line.name);
    return priced({
      ...line,
      original_unit_price: listPrice,
      unit_price: roundMoney(Math.max(0, listPrice + (line.unit_price - line.original_unit_price))),
      cost_price: cost,
    });
  });
  return { cart: changed ? cart : lines, repricedNames };
}
