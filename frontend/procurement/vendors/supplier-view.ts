/** The supplier directory's reading of a supplier row: its view, its stars and the form's checks. */
import type { SupplierRecord } from "../suppliers";

export interface SupplierView {
  id: string;
  name: string;
  contactPerson: string;
  email: string;
  phone: string;
  address: string;
  taxId: string;
  status: "active" | "inactive";
  totalOrders: number;
  totalValue: number;
  lastOrderDate: string;
  paymentTerms: string;
  rating: number;
  hasDebt: boolean;
  debtAmount: number;
}

const text = (value: unknown) => (value === null || value === undefined ? "" : String(value));

export function toSupplierView(row: SupplierRecord): SupplierView {
  const rating = Number(row.rating);
  const terms = text(row.payment_terms).trim();
  return {
    id: row.id,
    name: text(row.name),
    contactPerson: text(row.contact_person),
    email: text(row.email),
    phone: text(row.phone),
    address: text(row.address),
    taxId: text(row.tax_id),
    status: Number(row.is_active ?? 1) ? "active" : "inactive",
    totalOrders: Number(row.total_orders) || 0,
    totalValue: Number(row.total_value) || 0,
    lastOrderDate: text(row.last_order_date),
    paymentTerms: terms ? terms : "30 days",
    rating: row.rating === null || row.rating === undefined || !Number.isFinite(rating) ? 5 : rating,
    hasDebt: Number(row.total_debt) > 0,
    debtAmount: Number(row.total_debt) || 0,
  };
}

/** A rating kept within 0 and 5; 0 when it is not a number. */
export function clampRating(value: number): number {
  return Number.isFinite(value) ? Math.min(5, Math.max(0, value)) : 0;
}

/** Whole filled stars for the rating, empty ones for the rest of five. */
export function ratingStars(rating: number): string {
  const filled = Math.floor(clampRating(rating));
  return "★".repeat(filled) + "☆".repeat(5 - filled);
}

/** The first contact the directory can show: the person, else the e-mail, else the phone. */
export function supplierContact(supplier: Pick<SupplierView, "contactPerson" | "email" | "phone">): string {
  return supplier.contactPerson || supplier.email || supplier.phone;
}

/**
 * Whether another live supplier already has the name, ignoring case. Compared here rather than in
 * SQL: SQLite's lower() folds only ASCII letters, and supplier names are often not.
 */
export function isDuplicateSupplierName(suppliers: readonly { id: string; name: string | null }[], name: string, ownId?: string | null): boolean {
  const wanted = name.trim().toLocaleLowerCase();
  return suppliers.some((supplier) => supplier.id !== ownId && (supplier.name ?? "").trim().toLocaleLowerCase() === wanted);
}
