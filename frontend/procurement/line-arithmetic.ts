/**
 * Purchase-order line and order arithmetic: bulk units, unit costs and their overrides, totals, and
 * the checks a receipt or an immediate purchase runs before it is confirmed. Pure functions; money
 * is rounded with `roundMoney` so every screen and the stored totals agree to the cent.
 *
 * A line is ordered in bulk units (cartons, say) at a cost per bulk unit; stock and selling prices
 * are per base unit. An immediate purchase may carry the cost per base unit actually paid
 * (`cost_price_override`), which then decides the line amount.
 */
import { formatCurrency, getCurrencySymbol } from "@/foundation/format/currency";
import { roundMoney } from "@/foundation/money";

export type PurchaseOrderType = "standard" | "immediate";

/** A value typed into a form field or read from a row: a number, its text, or nothing. */
export type Entered = number | string | null | undefined;

export interface PurchaseOrderLine {
  id?: string;
  product_id: string;
  product_name?: string | null;
  bulk_unit?: string | null;
  bulk_quantity: number;
  units_per_bulk?: number | null;
  unit_cost: number;
  subtotal?: number;
  quantity_received?: number | null;
  selling_price?: Entered;
  cost_price_override?: Entered;
  lot_number?: string | null;
  expiry_date?: string | null;
  /** False when the editor saw that the line's selling price was not changed this time. */
  reprice?: boolean;
}

/** One order line's receipt, as the receive panel hands it over. */
export interface ReceiveLine {
  po_item_id: string;
  product_id: string;
  /** Bulk units received now, a whole number. */
  quantity?: number | null;
  /** Cost per base unit typed for this delivery. */
  cost_price?: Entered;
  /** New selling price per base unit. */
  selling_price?: Entered;
  lot_number?: string | null;
  expiry_date?: string | null;
  /** The product's selling price when the panel opened. */
  current_selling_price?: number | null;
}

/** The parts of a stored order line that the receipt checks read. */
export interface ReceivedOrderLine {
  id: string;
  product_id: string;
  product_name?: string | null;
  unit_cost: number;
  units_per_bulk?: number | null;
  product_units_per_bulk?: number | null;
  current_selling_price?: number | null;
}

export interface ProductForLine {
  id: string;
  name?: string | null;
  bulk_unit?: string | null;
  units_per_bulk?: number | null;
  cost_price?: number | null;
  selling_price?: number | null;
}

/** True when a field holds something: not null, undefined or blank text. */
export function isGiven(value: Entered): value is number | string {
  return value !== null && value !== undefined && String(value).trim() !== "";
}

/** The number in a value; 0 when there is none. */
function numberOf(value: unknown): number {
  const number = Number(value);
  return Number.isFinite(number) ? number : 0;
}

/** Units per bulk unit, 1 when missing or 0. */
function unitsPerBulk(value: unknown): number {
  return numberOf(value) || 1;
}

/** The cost of one base unit: the override when given, else the bulk cost spread over its units; at least 0, 2 decimals. */
export function resolveBaseUnitCost(override: Entered, unitCost: Entered, perBulk: Entered): number {
  const cost = isGiven(override) ? Number(override) : Number(unitCost) / unitsPerBulk(perBulk);
  if (!Number.isFinite(cost)) return 0;
  return roundMoney(Math.max(0, cost));
}

export function getImmediateUnitCost(line: Pick<PurchaseOrderLine, "cost_price_override" | "unit_cost" | "units_per_bulk">): number {
  return resolveBaseUnitCost(line.cost_price_override, line.unit_cost, line.units_per_bulk);
}

export function immediateLineAmount(line: PurchaseOrderLine): number {
  const quantity = numberOf(line.bulk_quantity);
  if (!isGiven(line.cost_price_override)) return quantity * numberOf(line.unit_cost);
  return quantity * unitsPerBulk(line.units_per_bulk) * getImmediateUnitCost(line);
}

export function getLineTotal(line: PurchaseOrderLine, type: PurchaseOrderType): number {
  if (type === "standard") return numberOf(line.bulk_quantity) * numberOf(line.unit_cost);
  return roundMoney(immediateLineAmount(line));
}

export function getOrderTotal(lines: readonly PurchaseOrderLine[], type: PurchaseOrderType): number {
  return roundMoney(lines.reduce((sum, line) => sum + getLineTotal(line, type), 0));
}

export function getTotalBaseUnits(lines: readonly PurchaseOrderLine[]): number {
  return lines.reduce((sum, line) => sum + numberOf(line.bulk_quantity) * unitsPerBulk(line.units_per_bulk), 0);
}

/** The amount paid as it may be stored: 0 for nothing usable, never more than the total. */
export function getValidatedAmountPaid(entered: Entered, total: number): number {
  const amount = Number(entered);
  if (!isGiven(entered) || !Number.isFinite(amount) || amount <= 0) return 0;
  return roundMoney(Math.min(amount, total));
}

export function outstandingBulkQuantity(line: Pick<PurchaseOrderLine, "bulk_quantity" | "quantity_received">): number {
  return Math.max(0, numberOf(line.bulk_quantity) - Math.max(0, numberOf(line.quantity_received)));
}

/** The whole number typed (0 for none), kept within 0 and what is outstanding. */
export function clampReceivedQuantity(text: string, outstanding: number): number {
  const typed = Number.parseInt(text, 10);
  return Math.min(Math.max(0, Number.isFinite(typed) ? typed : 0), Math.max(0, outstanding));
}

/** A money field as typed, except that a negative number becomes "0". */
export function clampMoneyInput(text: string): string {
  if (text === "") return text;
  const number = Number(text);
  return Number.isFinite(number) && number < 0 ? "0" : text;
}

/** Adds one bulk unit of the product: to its line when the order has one, else as a new line. */
export function addOrMergeLineItem(lines: readonly PurchaseOrderLine[], product: ProductForLine): { lines: PurchaseOrderLine[]; merged: boolean } {
  const index = lines.findIndex((line) => line.product_id === product.id);
  if (index >= 0) {
    const merged = lines.map((line, i) => (i === index ? { ...line, bulk_quantity: numberOf(line.bulk_quantity) + 1 } : line));
    return { lines: merged, merged: true };
  }
  const perBulk = numberOf(product.units_per_bulk) || 1;
  const unitCost = numberOf(product.cost_price) * perBulk;
  const line: PurchaseOrderLine = {
    product_id: product.id,
    product_name: product.name ?? null,
    bulk_unit: product.bulk_unit || "Carton",
    bulk_quantity: 1,
    units_per_bulk: perBulk,
    unit_cost: unitCost,
    subtotal: unitCost,
  };
  return { lines: [...lines, line], merged: false };
}

/** The lines without the fields only an immediate purchase keeps. */
export function clearImmediateOnlyFields<T extends PurchaseOrderLine>(lines: readonly T[]): Array<Omit<T, "selling_price" | "cost_price_override" | "lot_number" | "expiry_date">> {
  return lines.map(({ selling_price: _price, cost_price_override: _cost, lot_number: _lot, expiry_date: _expiry, ...rest }) => rest);
}

const asText = (value: Entered): string => (value === null || value === undefined ? "" : String(value));

/** Marks each line whose selling price, as text, differs from the one loaded with the order. */
export function markRepricedLines<T extends PurchaseOrderLine>(lines: readonly T[], loaded: Readonly<Record<string, Entered>>): T[] {
  return lines.map((line) => ({ ...line, reprice: asText(line.selling_price) !== asText(line.id ? loaded[line.id] : undefined) }));
}

/** Lines whose given selling price differs from the product's current one. */
export function countSellingPriceOverrides(lines: readonly PurchaseOrderLine[], products: readonly ProductForLine[]): number {
  const prices = new Map(products.map((product) => [product.id, product.selling_price]));
  return lines.filter((line) => isGiven(line.selling_price) && Number(line.selling_price) !== Number(prices.get(line.product_id))).length;
}

/** The products and costs of receipt lines with a typed cost that receive something. */
export function costOverriddenLines(lines: readonly ReceiveLine[]): Array<{ productId: string; cost: number }> {
  return lines
    .filter((line) => line.product_id && isGiven(line.cost_price) && (line.quantity === null || line.quantity === undefined || line.quantity > 0))
    .map((line) => ({ productId: line.product_id, cost: Number(line.cost_price) }));
}

export function getZeroCostLineItems<T extends PurchaseOrderLine>(lines: readonly T[]): T[] {
  return lines.filter((line) => numberOf(line.bulk_quantity) > 0 && getImmediateUnitCost(line) <= 0);
}

export function getZeroSellingPriceLineItems<T extends PurchaseOrderLine>(lines: readonly T[], products: readonly ProductForLine[]): T[] {
  const prices = new Map(products.map((product) => [product.id, product.selling_price]));
  return lines.filter((line) => {
    if (!(numberOf(line.bulk_quantity) > 0)) return false;
    const price = isGiven(line.selling_price) ? line.selling_price : prices.get(line.product_id);
    return Math.max(0, numberOf(price)) === 0;
  });
}

function matchOrderLine(line: ReceiveLine, orderLines: readonly ReceivedOrderLine[]): ReceivedOrderLine | undefined {
  return orderLines.find((order) => order.id === line.po_item_id) ?? orderLines.find((order) => order.product_id === line.product_id);
}

const receives = (line: ReceiveLine) => numberOf(line.quantity) > 0;

/** Receipt lines that would bring stock in at no cost. */
export function getReceiveZeroCostItems(lines: readonly ReceiveLine[], orderLines: readonly ReceivedOrderLine[]): ReceiveLine[] {
  return lines.filter((line) => {
    if (!receives(line)) return false;
    if (isGiven(line.cost_price)) return numberOf(line.cost_price) <= 0;
    const order = matchOrderLine(line, orderLines);
    if (!order) return true;
    const perBulk = numberOf(order.product_units_per_bulk) || numberOf(order.units_per_bulk) || 1;
    return numberOf(order.unit_cost) / perBulk <= 0;
  });
}

/** Receipt lines whose product would then sell for nothing. */
export function getReceiveZeroSellingPriceItems(lines: readonly ReceiveLine[], orderLines: readonly ReceivedOrderLine[]): ReceiveLine[] {
  return lines.filter((line) => {
    if (!receives(line)) return false;
    if (isGiven(line.selling_price)) return numberOf(line.selling_price) <= 0;
    const current = Number(matchOrderLine(line, orderLines)?.current_selling_price ?? Number.NaN);
    return !Number.isFinite(current) || current <= 0;
  });
}

/** "A, B, C and 2 more": at most three names, then how many more. */
export function formatProductNamesList(names: readonly string[]): string {
  if (names.length <= 3) return names.join(", ");
  return `${names.slice(0, 3).join(", ")} and ${names.length - 3} more`;
}

/** The store currency's symbol followed by "0", as the zero-price warnings write it. */
export function zeroPriceAmount(currency?: string | null): string {
  return `${getCurrencySymbol(currency)}0`;
}

export function resolveReceiveButtonLabel(zeroCost: boolean, zeroSellingPrice: boolean, currency?: string | null): string {
  const zero = zeroPriceAmount(currency);
  if (zeroCost && zeroSellingPrice) return `Receive with ${zero} Cost & Sell Price`;
  if (zeroCost) return `Receive with ${zero} Cost`;
  if (zeroSellingPrice) return `Receive with ${zero} Sell Price`;
  return "Receive Purchase";
}

export function sellingPricePlaceholder(currentPrice: number | null | undefined, currency?: string | null): string {
  if (currentPrice === null || currentPrice === undefined || !Number.isFinite(Number(currentPrice))) return "Unchanged";
  return formatCurrency(Number(currentPrice), currency);
}
