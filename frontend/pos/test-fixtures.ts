/** Catalog rows for the cart tests. */
import type { CartProduct } from "./cart-types";

export const product = (overrides: Partial<CartProduct> = {}): CartProduct => ({
  id: "p-1",
  name: "paracetamol 500mg",
  generic_name: "paracetamol",
  strength: "500mg",
  barcode: "5012345678900",
  batch_number: "B1",
  category_id: "c-1",
  category_name: "analgesics",
  reorder_level: 10,
  unit_price: 100,
  cost_price: 60,
  stock: 3,
  ...overrides,
});
