/** Ready-made reads and composite writes over the core tables. */
export { getProducts, getProductById, type ProductWithStock } from "./products";
export { getCustomers } from "./customers";
export { createSale, type SaleItemInput } from "./sales";
export {
  getStockMovements,
  getStockAdjustments,
  createStockMovement,
  type MovementListRow,
  type StockAdjustmentRow,
  type StockMovementRange,
} from "./stock-movements";
export type { Page } from "./scope";
export { forceSyncAllData } from "../change-queue";
