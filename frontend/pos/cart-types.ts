/**
 * The shapes of the till's open cart: its lines, the product rows they are made from, the reward
 * applied to it and the state kept in browser storage.
 */
import type { DiscountType } from "@/foundation/money";

export type { DiscountType, PaymentMethod, PaymentSplit } from "@/foundation/money";

export type SourcingPaymentSource = "cash_drawer" | "external";

/** Suffix of the id of the spot-sourced half of a split line. */
export const SPOT_SOURCED_ID_SUFFIX = ":spot_sourced";

/** A product row of the till's product list, as the catalog reads it for selling. */
export interface CartProduct {
  id: string;
  name: string;
  generic_name?: string | null;
  strength?: string | null;
  barcode?: string | null;
  batch_number?: string | null;
  category_id?: string | null;
  category_name?: string | null;
  reorder_level?: number | null;
  unit_price: number;
  cost_price?: number | null;
  stock: number | null;
}

/** A service row, sold without stock. */
export interface CartService {
  id: string;
  name: string;
  category?: string | null;
  code?: string | null;
  price: number;
}

/** One line of the open cart: the product's fields as the catalog gave them, plus the line's own. */
export interface CartLine extends Omit<CartProduct, "cost_price"> {
  /** The product id, the service id, or the product id + ":spot_sourced" for a spot half. */
  id: string;
  /** Set when `id` is not the product id; readers use `product_id`, else `id`. */
  product_id?: string;
  original_unit_price: number;
  cost_price: number;
  quantity: number;
  subtotal: number;
  item_type?: "service" | "product";
  is_spot_sourced?: boolean;
  sourcing_cost?: number;
  sourcing_payment_source?: SourcingPaymentSource;
  sourcing_partner?: string;
}

/** How a line is sourced outside the shelf, as the spot-sourcing dialog hands it over. */
export interface SpotSourcingConfig {
  isSpotSourced: true;
  sourcingCost?: number;
  paymentSource?: SourcingPaymentSource;
  partner?: string;
  quantity?: number;
  sellingPrice?: number;
}

/** Options of `addToCart`: a quantity and price for the new line, and spot sourcing. */
export type AddToCartOptions = Partial<Omit<SpotSourcingConfig, "isSpotSourced">> & {
  isSpotSourced?: boolean;
};

/** The loyalty reward applied to the cart. */
export interface RedeemedReward {
  id: string;
  label: string;
  pointsCost: number;
  discountValue: number;
}

/** A reward option row as the loyalty program lists it. */
export interface RewardOption {
  id: string;
  label: string;
  points_cost: number;
  discount_value: number;
}

export type MarkupType = "reseller" | "store";

/** The cart as it is kept in browser storage. */
export interface POSCartState {
  cart: CartLine[];
  discount: number;
  discountType: DiscountType;
  redeemedOption: RedeemedReward | null;
  isResellerSale: boolean;
  markupType: MarkupType | null;
}

export function isServiceLine(line: Pick<CartLine, "item_type">): boolean {
  return line.item_type === "service";
}

/** The catalog product a line sells. */
export function lineProductId(line: Pick<CartLine, "id" | "product_id">): string {
  return line.product_id ?? line.id;
}
