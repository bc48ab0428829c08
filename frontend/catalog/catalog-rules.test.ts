import { Brain, Building2, IceCreamCone, Leaf, Package, Pill, ShieldPlus, Sparkles, Wrench } from "lucide-react";
import { describe, expect, it } from "vitest";
import { attentionStatus, catalogStatus, getCategoryIcon, parseCustomUnits, unitOptions, withUnitAdded, withUnitRemoved } from ".";
import { serviceFieldsFrom } from "./service-dialog";

describe("stock statuses", () => {
  const now = new Date("2026-06-15T12:00:00Z");
  it.each([
    { q: 0, r: 0, expiry: null, catalog: "out_of_stock", attention: "critical" },
    { q: 5, r: 0, expiry: null, catalog: "active", attention: "critical" },
    { q: 31, r: 10, expiry: null, catalog: "active", attention: "overstock" },
    { q: 30, r: 10, expiry: null, catalog: "active", attention: "healthy" },
    { q: 10, r: 10, expiry: null, catalog: "low_stock", attention: "low" },
    { q: 6, r: 10, expiry: null, catalog: "low_stock", attention: "low" },
    { q: -2, r: 10, expiry: null, catalog: "out_of_stock", attention: "critical" },
    { q: 50, r: 10, expiry: "2026-06-14", catalog: "expired", attention: "overstock" },
    { q: 50, r: 10, expiry: "2026-07-01", catalog: "active", attention: "overstock" },
    { q: 50, r: null, expiry: "", catalog: "active", attention: "overstock" },
  ])("quantity $q, reorder level $r, next expiry $expiry: $catalog and $attention", ({ q, r, expiry, catalog, attention }) => {
    expect(catalogStatus(q, r, expiry, now)).toBe(catalog);
    expect(attentionStatus(q, r)).toBe(attention);
  });
});

describe("getCategoryIcon", () => {
  it.each([
    ["pain relief", Pill],
    ["", Package],
    [null, Package],
    ["Antibiotcs", ShieldPlus],
    ["VITAMINS & Supplements", Leaf],
    ["Ice Cream", IceCreamCone],
    ["Skin cream", Sparkles],
    ["Building Materials", Building2],
    ["Hardwere", Wrench],
    ["kitchenware", Brain],
  ] as const)("%j gets its picture", (name, icon) => {
    expect(getCategoryIcon(name)).toBe(icon);
  });

  it("gives a name without a keyword the same fallback every time", () => {
    expect(getCategoryIcon("Recharge Cards & Airtime")).toBe(getCategoryIcon("recharge cards & airtime"));
  });
});

describe("units", () => {
  it.each([
    ['["Jerrycan", "Sack"]', ["Jerrycan", "Sack"]],
    ["not json", []],
    ['{"a": 1}', []],
    ['["Bale", 3, null]', ["Bale"]],
    [null, []],
  ])("reads the store's units from %j", (text, units) => {
    expect(parseCustomUnits(text)).toEqual(units);
  });

  it("offers the store's units first and each name once in any letter case", () => {
    const options = unitOptions(["Jerrycan", "TABLET", "jerrycan"]);
    expect(options.slice(0, 3)).toEqual(["Jerrycan", "TABLET", "Ampoule"]);
    expect(options).not.toContain("Tablet");
    expect(options).toHaveLength(28);
  });

  it.each([
    { units: [], typed: "tablet", next: null },
    { units: ["Jerrycan"], typed: " JERRYCAN ", next: null },
    { units: [], typed: "   ", next: null },
    { units: ["Jerrycan"], typed: "Sack ", next: ["Jerrycan", "Sack"] },
  ])("adding $typed to $units gives $next", ({ units, typed, next }) => {
    expect(withUnitAdded(units, typed)).toEqual(next);
  });

  it("removes every entry equal to the unit", () => {
    expect(withUnitRemoved(["Sack", "Bale", "Sack"], "Sack")).toEqual(["Bale"]);
  });
});

describe("the service dialog's check", () => {
  const form = { name: " Fitting ", code: " ", category: " Salon ", price: "1500", description: "", isActive: true };
  it.each([
    [{ name: "   " }, "Service name is required."],
    [{ price: "" }, "Please enter a valid price (≥ 0)."],
    [{ price: "-5" }, "Please enter a valid price (≥ 0)."],
    [{ price: "abc" }, "Please enter a valid price (≥ 0)."],
  ])("refuses %j with %s", (change, error) => {
    expect(serviceFieldsFrom({ ...form, ...change })).toEqual({ error });
  });

  it("trims the texts and stores empty ones as NULL", () => {
    expect(serviceFieldsFrom({ ...form, price: "0", isActive: false })).toEqual({
      fields: { name: "Fitting", code: null, category: "Salon", description: null, price: 0, is_active: 0 },
    });
  });
});
