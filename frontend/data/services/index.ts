/** Ready-made reads and composite writes over the core tables. */
export { getProducts, getProductById, type ProductWithStock } from "./products";
export { getCustomers } from "./customers";
export { activeStoreFilter, pageWindow, type Page } from "./scope";
export { forceSyncAllData } from "../change-queue";
