// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { clearCachedSuggestions, FORM_SUGGESTIONS, getProductFormSuggestions, NIGERIAN_BANKS, suggestionSetFor } from ".";

afterEach(() => localStorage.clear());

describe("built-in suggestion lists", () => {
  const { store, retail, common } = FORM_SUGGESTIONS;
  it.each([
    ["store.products", store.products, 931],
    ["store.generics", store.generics, 79],
    ["store.strengths", store.strengths, 60],
    ["store.categories", store.categories, 33],
    ["store.dosageForms", store.dosageForms, 25],
    ["store.manufacturers", store.manufacturers, 43],
    ["retail.products", retail.products, 1208],
    ["retail.generics", retail.generics, 0],
    ["retail.dosageForms", retail.dosageForms, 0],
    ["retail.strengths", retail.strengths, 32],
    ["retail.categories", retail.categories, 30],
    ["retail.manufacturers", retail.manufacturers, 29],
    ["common.units", common.units, 27],
    ["NIGERIAN_BANKS", NIGERIAN_BANKS, 51],
  ])("%s has its stated size", (_name, list, size) => {
    expect(list).toHaveLength(size);
  });

  it("keeps product details and names holding parentheses whole", () => {
    const detailed = (list: typeof store.products) => list.filter((p) => Object.keys(p).length > 1).length;
    expect(detailed(store.products)).toBe(83);
    expect(detailed(retail.products)).toBe(66);
    expect(store.products.find((p) => p.name === "Panadol Extra")).toEqual({
      name: "Panadol Extra",
      genericName: "Paracetamol + Caffeine",
      manufacturer: "GSK",
      strength: "500mg/65mg",
      dosageForm: "Caplet",
    });
    expect(store.products.find((p) => p.name === "P-Alaxin Forte")).toEqual({ name: "P-Alaxin Forte", manufacturer: "Swiss Pharma (Swipha)" });
    expect(store.products.some((p) => p.name === "Oral Rehydration Salt (ORS)")).toBe(true);
    expect(retail.products.filter((p) => p.name === "Jik")).toHaveLength(2);
    expect([common.units[0], common.units[26]]).toEqual(["Ampoule", "Vial"]);
  });
});

describe("the product form's lists", () => {
  it.each([
    ["pharmacy", "store"],
    [null, "store"],
    ["grocery", "retail"],
    ["supermarket", "retail"],
  ])("a %s store uses the %s set", (type, set) => {
    expect(suggestionSetFor(type)).toBe(set);
  });

  it("prefers each readable cached list and falls back to the built-in one list by list", () => {
    localStorage.setItem(
      STORAGE_KEYS.suggestions,
      JSON.stringify({ store: { generics: ["Cloud Generic"], strengths: "oops", dosageForms: ["Tablet", 3] }, retail: { manufacturers: [] } }),
    );
    const lists = getProductFormSuggestions("store");
    expect(lists.generics).toEqual(["Cloud Generic"]);
    expect(lists.strengths).toBe(FORM_SUGGESTIONS.store.strengths);
    expect(lists.dosageForms).toBe(FORM_SUGGESTIONS.store.dosageForms);
    expect(lists.manufacturers).toBe(FORM_SUGGESTIONS.store.manufacturers);
    expect(getProductFormSuggestions("retail").manufacturers).toEqual([]);
  });

  it.each(["not json {", "[1, 2]", "null", '"text"'])("ignores the cached text %j", (text) => {
    localStorage.setItem(STORAGE_KEYS.suggestions, text);
    expect(getProductFormSuggestions("store").generics).toBe(FORM_SUGGESTIONS.store.generics);
  });

  it("forgets the cached lists", () => {
    localStorage.setItem(STORAGE_KEYS.suggestions, "{}");
    clearCachedSuggestions();
    expect(localStorage.getItem(STORAGE_KEYS.suggestions)).toBeNull();
  });
});
