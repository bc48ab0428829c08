/** The words screens use for the store's things, by store type. */

export type StoreType = "pharmacy" | "grocery" | "supermarket" | "retail";
export type VocabularyKey = "product" | "products" | "registration_number" | "category" | "stock";

const VOCABULARY: Record<StoreType, Partial<Record<VocabularyKey, string>>> = {
  pharmacy: {
    product: "Product",
    products: "Products",
    registration_number: "NAFDAC Number",
    category: "Therapeutic Class",
    stock: "Stock Level",
  },
  grocery: { product: "Item", products: "Items", registration_number: "Registration No.", category: "Department", stock: "Quantity" },
  supermarket: {
    product: "Product",
    products: "Products",
    registration_number: "Reg. Number",
    category: "Aisle/Category",
    stock: "Stock",
  },
  retail: { product: "Product", products: "Products", registration_number: "Reg. No", category: "Category", stock: "Stock" },
};

/** The store type of a profile: missing counts as pharmacy. */
export function storeTypeOf(value: unknown): string {
  return typeof value === "string" && value !== "" ? value : "pharmacy";
}

/** A key missing for the type falls back to the retail word, then to the key itself. */
export function translate(storeType: string, key: string): string {
  const words = (VOCABULARY as Record<string, Partial<Record<string, string>>>)[storeType];
  return words?.[key] ?? (VOCABULARY.retail as Partial<Record<string, string>>)[key] ?? key;
}
