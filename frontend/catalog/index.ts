/**
 * The product catalog: products, categories, units, services and the form suggestion lists, with
 * the rules every catalog screen shares.
 */
export * from "./product-reads";
export * from "./product-writes";
export * from "./categories";
export * from "./supplier-lookups";
export * from "./stock-status";
export * from "./category-icon";
export * from "./services";
export * from "./units";
export * from "./suggestions";
