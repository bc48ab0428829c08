/**
 * Held sales: a parked cart kept as a `held_transactions` row (its lines as JSON, the customer, the
 * total and the discount), and what a recall makes of it against today's catalog. Held rows are
 * ordinary store-scoped records, so each hold, recall and discard is queued for sync.
 */
import { generateId, query } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { calculateCartTotals, roundMoney, type DiscountType } from "@/foundation/money";
import {
  isServiceLine,
  lineProductId,
  SPOT_SOURCED_ID_SUFFIX,
  type CartLine,
  type CartProduct,
  type CartService,
  type MarkupType,
  type POSCartState,
} from "./cart-types";

export const WALK_IN_CUSTOMER_NAME = "Walk-in Customer";
export const HOLD_SUCCESS_MESSAGE = "Transaction held successfully";
export const HOLD_FAILED_MESSAGE = "Failed to hold transaction";
export const RECALL_SUCCESS_MESSAGE = "Transaction recalled";
export const RECALL_FAILED_MESSAGE = "Failed to recall transaction";
export const PRODUCT_PRICES_CHANGED_MESSAGE =
  "Some product prices have changed since this sale was held and were updated to current pricing.";
export const SERVICE_PRICES_CHANGED_MESSAGE =
  "Catalog prices have changed for some services since held; original agreed pricing was preserved.";
export const SERVICES_GONE_MESSAGE =
  "One or more services in this held sale are no longer active in the catalog. Preserved agreed quote.";

export const droppedLinesMessage = (count: number) =>
  `${count} item(s) from this held sale are no longer available and were not restored.`;

/** Catalog and held prices closer than this are the same price. */
const PRICE_EPSILON = 0.001;

export type HeldTransactionRow = {
  id: string;
  customer_id: string | null;
  customer_name: string | null;
  items_json: string;
  total_amount: number;
  discount: number | null;
  discount_type: string | null;
  is_reseller_sale: number | null;
  markup_type: string | null;
  created_at: string | null;
};

/** The live held sales of the active store (of every store when none is active), newest first. */
export function getHeldTransactions(): Promise<HeldTransactionRow[]> {
  const store = activeStoreFilter("h");
  return query<HeldTransactionRow>(
    `SELECT h.* FROM held_transactions h
      WHERE (h._deleted = 0 OR h._deleted IS NULL)${store.sql}
      ORDER BY h.created_at DESC, h.rowid DESC`,
    store.params,
  );
}

export async function getHeldTransactionCount(): Promise<number> {
  const store = activeStoreFilter("h");
  const [row] = await query<{ count: number }>(
    `SELECT COUNT(*) AS count FROM held_transactions h WHERE (h._deleted = 0 OR h._deleted IS NULL)${store.sql}`,
    store.params,
  );
  return Number(row?.count ?? 0);
}

export interface HeldCustomer {
  id: string;
  first_name?: string | null;
  last_name?: string | null;
}

/** "First Last" trimmed, or the walk-in name when the sale has no customer. */
export function heldCustomerName(customer: HeldCustomer | null): string {
  if (!customer) return WALK_IN_CUSTOMER_NAME;
  return `${customer.first_name ?? ""} ${customer.last_name ?? ""}`.trim();
}

/**
 * The row a hold writes. A reward applied to the cart is not held (its points are only spent when a
 * sale is charged), so its value is not kept either: the row then carries no discount, and its total
 * is the cart's total without it.
 */
export function buildHeldTransaction(cart: POSCartState, vatRate: number, customer: HeldCustomer | null) {
  const discount = cart.redeemedOption ? 0 : cart.discount;
  const discountType: DiscountType = cart.redeemedOption ? "fixed" : cart.discountType;
  const totals = calculateCartTotals(cart.cart, discount, discountType, vatRate);
  return {
    id: generateId(),
    customer_id: customer?.id ?? null,
    customer_name: heldCustomerName(customer),
    items_json: JSON.stringify(cart.cart),
    total_amount: totals.total,
    discount,
    discount_type: discountType,
    is_reseller_sale: cart.isResellerSale ? 1 : 0,
    markup_type: cart.isResellerSale ? cart.markupType : null,
    created_at: new Date().toISOString(),
  };
}

/** The held lines; anything that is not a list of line objects reads as none. */
export function parseHeldLines(itemsJson: string | null | undefined): CartLine[] | null {
  try {
    const parsed: unknown = JSON.parse(itemsJson ?? "");
    return Array.isArray(parsed) ? (parsed.filter((line) => typeof line === "object" && line !== null) as CartLine[]) : null;
  } catch {
    return null;
  }
}

export interface RecalledSale {
  lines: CartLine[];
  discount: number;
  discountType: DiscountType;
  isResellerSale: boolean;
  markupType: MarkupType | null;
  customerId: string | null;
  /** The messages after "Transaction recalled", in the order they are shown. */
  warnings: string[];
}

const num = (value: unknown, fallback = 0) => {
  const number = Number(value);
  return value === null || value === undefined || !Number.isFinite(number) ? fallback : number;
};

const differs = (a: number, b: number) => Math.abs(a - b) > PRICE_EPSILON;

/** The held list price of a line, else its held unit price. */
const heldListPrice = (line: CartLine) => num(line.original_unit_price ?? line.unit_price);

function recalledService(line: CartLine, service: CartService | undefined): CartLine {
  const unitPrice = num(line.unit_price);
  const quantity = num(line.quantity, 1);
  return {
    ...line,
    name: service?.name ?? line.name,
    unit_price: unitPrice,
    original_unit_price: num(line.original_unit_price ?? unitPrice),
    quantity,
    subtotal: roundMoney(unitPrice * quantity),
    stock: null,
  };
}

function recalledProduct(line: CartLine, product: CartProduct, isResellerSale: boolean): CartLine {
  const catalogPrice = num(product.unit_price);
  const heldUnit = num(line.unit_price);
  const quantity = num(line.quantity, 1);
  const keepsAdjustment = isResellerSale || line.is_spot_sourced === true;
  let unitPrice = catalogPrice;
  if (keepsAdjustment) {
    const heldList = line.original_unit_price;
    unitPrice =
      heldList === null || heldList === undefined || !Number.isFinite(Number(heldList))
        ? Math.max(heldUnit, catalogPrice)
        : roundMoney(Math.max(0, catalogPrice + heldUnit - Number(heldList)));
  }
  // A spot half keeps its own id, so it never shares one with the shelf half it was split from.
  const spotHalf = line.id.endsWith(SPOT_SOURCED_ID_SUFFIX);
  const recalled: CartLine = {
    ...product,
    ...(spotHalf ? { id: line.id, product_id: product.id } : {}),
    item_type: "product",
    unit_price: unitPrice,
    original_unit_price: catalogPrice,
    cost_price: num(product.cost_price),
    stock: product.stock,
    quantity,
    subtotal: roundMoney(unitPrice * quantity),
  };
  if (!line.is_spot_sourced) return recalled;
  return {
    ...recalled,
    is_spot_sourced: true,
    sourcing_cost: num(line.sourcing_cost ?? product.cost_price),
    sourcing_payment_source: line.sourcing_payment_source ?? "cash_drawer",
    sourcing_partner: line.sourcing_partner ?? "",
  };
}

/**
 * What a recall restores: each held line matched by its product id (else its id) against today's
 * products or active services and re-priced, with the warnings about what changed. Throws when the
 * held lines cannot be read.
 */
export function recallHeldTransaction(
  row: HeldTransactionRow,
  products: readonly CartProduct[],
  services: readonly CartService[],
): RecalledSale {
  const held = parseHeldLines(row.items_json);
  if (!held) throw new Error("The held sale's lines could not be read");
  const isResellerSale = num(row.is_reseller_sale) === 1;
  const productById = new Map(products.map((product) => [product.id, product]));
  const serviceById = new Map(services.map((service) => [service.id, service]));

  const lines: CartLine[] = [];
  let productPricesChanged = false;
  let servicePricesChanged = false;
  let servicesGone = false;
  for (const line of held) {
    const id = lineProductId(line);
    if (isServiceLine(line)) {
      const service = serviceById.get(id);
      if (!service) servicesGone = true;
      else if (differs(num(service.price), heldListPrice(line))) servicePricesChanged = true;
      lines.push(recalledService(line, service));
      continue;
    }
    const product = productById.get(id);
    if (!product) continue;
    if (differs(num(product.unit_price), heldListPrice(line))) productPricesChanged = true;
    lines.push(recalledProduct(line, product, isResellerSale));
  }

  const warnings: string[] = [];
  const dropped = held.length - lines.length;
  if (dropped > 0) warnings.push(droppedLinesMessage(dropped));
  if (productPricesChanged) warnings.push(PRODUCT_PRICES_CHANGED_MESSAGE);
  if (servicePricesChanged) warnings.push(SERVICE_PRICES_CHANGED_MESSAGE);
  if (servicesGone) warnings.push(SERVICES_GONE_MESSAGE);

  return {
    lines,
    discount: num(row.discount),
    discountType: row.discount_type === "percentage" ? "percentage" : "fixed",
    isResellerSale,
    markupType: isResellerSale ? (row.markup_type === "store" ? "store" : "reseller") : null,
    customerId: row.customer_id ?? null,
    warnings,
  };
}
