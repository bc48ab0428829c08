import { describe, expect, it } from "vitest";
import {
  clampAgeInput,
  INVALID_QUANTITY_MESSAGE,
  MEDICATION_INCOMPLETE_MESSAGE,
  medicationFromEntry,
  NEW_MEDICATION_ENTRY,
  PRODUCT_NOT_FOUND_MESSAGE,
  type MedicationEntry,
} from "./prescription-form-rules";
import { patientInitials } from "./prescription-view";

const STOCKED = [
  { product_name: "amoxicillin", m_strength: "500mg", selling_price: 50 },
  { product_name: "paracetamol", m_strength: null, selling_price: 20 },
];
const entry = (overrides: Partial<MedicationEntry>): MedicationEntry => ({
  ...NEW_MEDICATION_ENTRY,
  productName: "amoxicillin",
  strength: "500mg",
  dosage: "twice daily",
  quantity: "10",
  ...overrides,
});

describe("the prescription form's rules", () => {
  it.each([
    ["150", "120"],
    ["-3", "0"],
    ["", ""],
    ["34", "34"],
    ["7.9", "7"],
  ])("keeps a typed age of %j as %j", (typed, kept) => {
    expect(clampAgeInput(typed)).toBe(kept);
  });

  it.each([
    [{ dosage: "" }, MEDICATION_INCOMPLETE_MESSAGE],
    [{ productName: "" }, MEDICATION_INCOMPLETE_MESSAGE],
    [{ quantity: "" }, INVALID_QUANTITY_MESSAGE],
    [{ quantity: "0" }, INVALID_QUANTITY_MESSAGE],
    [{ strength: "250mg" }, PRODUCT_NOT_FOUND_MESSAGE],
    [{ productName: "paracetamol", strength: "1g" }, PRODUCT_NOT_FOUND_MESSAGE],
  ])("refuses the entry %j with %j", (overrides, message) => {
    expect(medicationFromEntry(entry(overrides), STOCKED)).toEqual({ error: message });
  });

  it("costs a medication at the typed unit cost, else the catalog price, and 0 for a negative cost", () => {
    expect(medicationFromEntry(entry({ unitCost: "" }), STOCKED)).toMatchObject({ medication: { unit_cost: 50, cost: 500, strength: "500mg" } });
    expect(medicationFromEntry(entry({ unitCost: "3.333", quantity: "3" }), STOCKED)).toMatchObject({ medication: { cost: 10 } });
    expect(medicationFromEntry(entry({ unitCost: "-4" }), STOCKED)).toMatchObject({ medication: { cost: 0 } });
    expect(medicationFromEntry(entry({ productName: "paracetamol", strength: "", refillIntervalDays: "soon" }), STOCKED)).toMatchObject({
      medication: { strength: null, unit_cost: 20, refill_interval_days: 30 },
    });
  });

  it.each([
    ["Ada Obi", "AO"],
    ["ada  grace obi", "AO"],
    ["Tunde", "TU"],
    ["  ", "?"],
  ])("gives %j the initials %j", (name, initials) => {
    expect(patientInitials(name)).toBe(initials);
  });
});
