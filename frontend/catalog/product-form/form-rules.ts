/**
 * The product form's values and checks, apart from its screen: what a new or edited product starts
 * from, the payload handed to the screen that saves it, and the "Missing details" question.
 */
import type { RecordValues } from "@/data/writes";

export const AVG_COST_HINT =
  "Average cost of the batches currently in stock, weighted by quantity. Each delivery is its own batch with its own cost, so this blends them.";
export const CURRENT_COST_HINT = `${AVG_COST_HINT} Shown for comparison only, not editable here.`;

export interface ProductFormState {
  name: string;
  genericName: string;
  category: string;
  nafdacNumber: string;
  strength: string;
  dosageForm: string;
  manufacturer: string;
  sellingPrice: number;
  reorderLevel: number;
  barcode: string;
  baseUnit: string;
  bulkUnit: string;
  unitsPerBulk: number;
  showOnline: boolean;
  requiresPrescription: boolean;
  isControlled: boolean;
}

/** What an opener may hand over when a name comes from elsewhere (a request, an order line). */
export interface ProductFormInitialData {
  name?: string;
  genericName?: string;
  strength?: string;
  dosageForm?: string;
  manufacturer?: string;
}

/** The fields of a catalog row the form reads when editing. */
export interface EditableProduct {
  id: string;
  name: string;
  genericName: string;
  category: string;
  nafdacNumber: string | null;
  strength: string | null;
  dosageForm: string | null;
  manufacturer: string | null;
  sellingPrice: number | null;
  reorderLevel: number;
  barcode: string | null;
  baseUnit: string;
  bulkUnit: string | null;
  unitsPerBulk: number;
  showOnline: boolean;
  requiresPrescription: boolean;
  isControlled: boolean;
}

const UNCATEGORIZED = "Uncategorized";

export function emptyProductForm(initial?: ProductFormInitialData | null): ProductFormState {
  return {
    name: initial?.name ?? "",
    genericName: initial?.genericName ?? "",
    category: "",
    nafdacNumber: "",
    strength: initial?.strength ?? "",
    dosageForm: initial?.dosageForm ?? "",
    manufacturer: initial?.manufacturer ?? "",
    sellingPrice: 0,
    reorderLevel: 0,
    barcode: "",
    baseUnit: "Unit",
    bulkUnit: "",
    unitsPerBulk: 1,
    showOnline: true,
    requiresPrescription: false,
    isControlled: false,
  };
}

export function formFromProduct(product: EditableProduct): ProductFormState {
  return {
    name: product.name ?? "",
    genericName: product.genericName ?? "",
    // The catalog names a product without a category "Uncategorized": that is no category to keep.
    category: product.category === UNCATEGORIZED ? "" : (product.category ?? ""),
    nafdacNumber: product.nafdacNumber ?? "",
    strength: product.strength ?? "",
    dosageForm: product.dosageForm ?? "",
    manufacturer: product.manufacturer ?? "",
    sellingPrice: Number(product.sellingPrice ?? 0) || 0,
    reorderLevel: Number(product.reorderLevel ?? 0) || 0,
    barcode: product.barcode ?? "",
    baseUnit: product.baseUnit || "Unit",
    bulkUnit: product.bulkUnit ?? "",
    unitsPerBulk: Number(product.unitsPerBulk) || 1,
    showOnline: product.showOnline,
    requiresPrescription: product.requiresPrescription,
    isControlled: product.isControlled,
  };
}

/** A typed price: unreadable or negative input counts as 0. */
export function readPrice(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) && value > 0 ? value : 0;
}

/** A typed whole number: unreadable input counts as `fallback`, and nothing goes below `min`. */
export function readWholeNumber(text: string, fallback: number, min: number): number {
  const value = Number.parseInt(text, 10);
  return Number.isFinite(value) ? Math.max(value, min) : fallback;
}

/**
 * What the form hands to the screen that saves it. `category_id` carries the category's name: the
 * saving screen resolves it. Texts are sent trimmed, and empty optional texts as NULL.
 */
export function productPayload(form: ProductFormState, editingId?: string | null): RecordValues {
  const text = (value: string) => (value.trim() === "" ? null : value.trim());
  const payload: RecordValues = {
    name: form.name.trim(),
    generic_name: text(form.genericName),
    category_id: form.category.trim(),
    nafdac_number: text(form.nafdacNumber),
    strength: text(form.strength),
    dosage_form: text(form.dosageForm),
    manufacturer: text(form.manufacturer),
    selling_price: form.sellingPrice,
    reorder_level: form.reorderLevel,
    barcode: text(form.barcode),
    base_unit: text(form.baseUnit) ?? "Unit",
    bulk_unit: text(form.bulkUnit),
    units_per_bulk: form.unitsPerBulk || 1,
    show_online: form.showOnline ? 1 : 0,
    requires_prescription: form.requiresPrescription ? 1 : 0,
    is_controlled: form.isControlled ? 1 : 0,
    is_active: 1,
  };
  if (editingId) payload.id = editingId;
  return payload;
}

/** The "Missing details" question, or null when the selling price and the reorder level are both set. */
export function missingDetailsMessage(form: Pick<ProductFormState, "sellingPrice" | "reorderLevel">): string | null {
  const missing = [form.sellingPrice === 0 && "Selling Price", form.reorderLevel === 0 && "Reorder Level"].filter(
    (field): field is string => typeof field === "string",
  );
  if (missing.length === 0) return null;
  const several = missing.length > 1;
  return `${missing.join(" and ")} ${several ? "are" : "is"} not set. You can add ${several ? "these" : "this"} later, but stock alerts and sales may not work as expected until you do. Continue anyway?`;
}

/** "1 Carton = 12 Tablets": shown once all three packaging fields are set. */
export function packagingLine(form: Pick<ProductFormState, "bulkUnit" | "unitsPerBulk" | "baseUnit">): string | null {
  const bulk = form.bulkUnit.trim();
  const base = form.baseUnit.trim();
  if (!bulk || !base || !form.unitsPerBulk) return null;
  return `1 ${bulk} = ${form.unitsPerBulk} ${base}${form.unitsPerBulk === 1 ? "" : "s"}`;
}
