import { describe, expect, it } from "vitest";
import type { SupplierRecord } from "../suppliers";
import { clampRating, isDuplicateSupplierName, ratingStars, toSupplierView } from "./supplier-view";

const row = (fields: Partial<SupplierRecord>): SupplierRecord =>
  ({ id: "s-1", name: "Emzor", created_at: null, total_debt: 0, total_orders: 0, total_value: 0, last_order_date: null, ...fields }) as SupplierRecord;

describe("the supplier directory's view of a supplier", () => {
  it("fills what is missing as the directory shows it", () => {
    const view = toSupplierView(row({ rating: null, payment_terms: null, is_active: 0, total_debt: 1500 }));
    expect(view).toMatchObject({ contactPerson: "", status: "inactive", paymentTerms: "30 days", rating: 5, hasDebt: true, debtAmount: 1500, lastOrderDate: "" });
    expect(toSupplierView(row({ rating: 0, payment_terms: 14 }))).toMatchObject({ rating: 0, paymentTerms: "14", status: "active", hasDebt: false });
  });

  it.each([
    [7, 5, "★★★★★"],
    [3.5, 3.5, "★★★☆☆"],
    [-2, 0, "☆☆☆☆☆"],
    [Number.NaN, 0, "☆☆☆☆☆"],
  ])("keeps a rating of %s at %s, drawn %s", (typed, kept, stars) => {
    expect(clampRating(typed)).toBe(kept);
    expect(ratingStars(typed)).toBe(stars);
  });

  it("finds a name taken by another supplier whatever its case, letters beyond ASCII included", () => {
    const suppliers = [
      { id: "s-1", name: "Ọja Pharma" },
      { id: "s-2", name: "Emzor" },
    ];
    expect(isDuplicateSupplierName(suppliers, " ọJA pharma ")).toBe(true);
    expect(isDuplicateSupplierName(suppliers, "ỌJA PHARMA")).toBe(true);
    expect(isDuplicateSupplierName(suppliers, "Emzor", "s-2")).toBe(false);
    expect(isDuplicateSupplierName(suppliers, "Fidson")).toBe(false);
  });
});
