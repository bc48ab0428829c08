import { describe, expect, it } from "vitest";
import { CATEGORY_AFFINITY_GROUPS, getCartSuggestions, SUGGESTION_RULES } from "./cart-suggestions";

type P = { id: string; name: string; category_name: string; stock: number };
const product = (name: string, category_name: string, stock = 5): P => ({ id: name, name, category_name, stock });
const line = (p: Pick<P, "id" | "name" | "category_name">, extra: Record<string, unknown> = {}) => ({ ...p, ...extra });

// The product list as the till reads it: by name.
const byName = (products: P[]) => [...products].sort((a, b) => a.name.localeCompare(b.name));

describe("cart suggestions", () => {
  it("keeps the tables as data: 35 rules and 8 groups", () => {
    expect(SUGGESTION_RULES).toHaveLength(35);
    expect(CATEGORY_AFFINITY_GROUPS).toHaveLength(8);
  });

  it("suggests for paracetamol only in-stock products of the rule's and the groups' categories, at most 4, never itself", () => {
    const paracetamol = product("paracetamol 500mg", "Antipyretics");
    const products = byName([
      paracetamol,
      product("amoxicillin", "Antibiotics"),
      product("artemether", "Antimalarials"),
      product("bcomplex", "Vitamins", 0),
      product("ciprofloxacin", "Antityphoids"),
      product("diclofenac", "Analgesics"),
      product("omeprazole", "Antacids"),
      product("zinc plus", "Vitamins & Supplements"),
    ]);
    const suggested = getCartSuggestions([line(paracetamol)], products).map((p) => p.name);
    expect(suggested).toEqual(["artemether", "ciprofloxacin", "diclofenac", "zinc plus"]);
  });

  it("falls back to the cart's own category, and to nothing for an unmatched line", () => {
    const soap = product("bar of chalk", "Stationery Extras");
    const products = byName([soap, product("crayons", "Stationery Extras"), product("ruler kit", "Other")]);
    // Rule 35 fires on "Stationery" (contained in the category) and names "Ruler".
    expect(getCartSuggestions([line(soap)], products).map((p) => p.name)).toEqual(["ruler kit"]);
    const widget = product("widget", "Gadgets");
    expect(getCartSuggestions([line(widget)], byName([widget, product("gizmo", "Gadgets"), product("thing", "Other")])).map((p) => p.name)).toEqual(["gizmo"]);
    expect(getCartSuggestions([line(product("widget", ""))], [product("gizmo", "Gadgets")])).toEqual([]);
  });

  it("matches names by keyword for a line without a category, and ignores a service line's category", () => {
    const products = byName([product("milo 400g", ""), product("peak milk", ""), product("sugar", "")]);
    expect(getCartSuggestions([line(product("sliced bread", ""))], products).map((p) => p.name)).toEqual(["milo 400g", "peak milk"]);
    const service = line({ id: "s-1", name: "consultation", category_name: "Antipyretics" }, { item_type: "service" });
    expect(getCartSuggestions([service], [product("diclofenac", "Analgesics")])).toEqual([]);
  });

  it("counts a spot-sourced half as its product", () => {
    const vitamin = product("vitamin c", "Vitamins");
    const cart = [line({ ...vitamin, id: "vitamin c:spot_sourced" }, { product_id: "vitamin c" })];
    expect(getCartSuggestions(cart, [vitamin, product("zinc", "Vitamins & Supplements")]).map((p) => p.name)).toEqual(["zinc"]);
  });
});
