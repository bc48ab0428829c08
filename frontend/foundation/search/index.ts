export * from "./distance";
export * from "./generic";
export { buildProductSearchIndex, searchProducts, type SearchableProduct } from "./products";
