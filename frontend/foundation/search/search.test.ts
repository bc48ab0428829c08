import { describe, expect, it } from "vitest";
import {
  boundedLevenshteinDistance,
  calculateLevenshteinDistance,
  genericFuzzySearch,
  maxFuzzyDistanceFor,
  searchProducts,
  type SearchableProduct,
} from "./index";

interface Product extends SearchableProduct {
  id: number;
}

const catalog: Product[] = [
  { id: 1, name: "paracetamol 500mg", generic_name: "acetaminophen", barcode: "6151100001" },
  { id: 2, name: "amoxicillin 250mg caps", generic_name: "amoxicillin", barcode: "6151100002" },
  { id: 3, name: "vitamin c 1000", generic_name: null, barcode: null },
  { id: 4, name: "ibuprofen-400 tabs", generic_name: "ibuprofen", barcode: "6151100004" },
  { id: 5, name: "panadol extra", generic_name: "paracetamol", barcode: "5000158" },
];

const ids = (result: { results: Product[] }) => result.results.map((p) => p.id);

describe("edit distance", () => {
  it.each([
    ["", "abc", 3],
    ["abc", "", 3],
    ["kitten", "sitting", 3],
    ["paracetmol", "paracetamol", 1],
    ["Abc", "abc", 1],
  ])("distance(%j, %j) is %i", (a, b, expected) => {
    expect(calculateLevenshteinDistance(a, b)).toBe(expected);
  });

  it("is infinite when the lengths alone exceed the limit", () => {
    expect(boundedLevenshteinDistance("abcd", "abcdef", 1)).toBe(Infinity);
    expect(boundedLevenshteinDistance("abcd", "abxdef", 2)).toBe(3);
  });

  it.each([
    [1, 1],
    [5, 1],
    [6, 2],
    [8, 2],
    [9, 3],
    [40, 3],
  ])("allows %i characters %i edits", (length, limit) => {
    expect(maxFuzzyDistanceFor(length)).toBe(limit);
  });
});

describe("searchProducts", () => {
  it.each([
    ["exact barcode ranks first", "6151100004", [4], false],
    ["name or generic prefix, ties by name", "para", [5, 1], false],
    ["generic name equals", "paracetamol", [5, 1], false],
    ["every word in any field", "para 500", [5, 1], false],
    ["every word in the name", "amox caps", [2], false],
    ["squashed name prefix", "paracetamol500", [1], false],
    ["squashed word prefix", "400tabs", [4], false],
    ["squashed inside the name", "profen400", [4], false],
    ["squashed generic equals", "acetamino-phen", [1], false],
    ["one letter missing falls back", "paracetmol", [5, 1], true],
    ["a short miss finds nothing", "xq", [], false],
    ["three letters never fall back", "pzr", [], false],
    ["far off finds nothing", "zzzzzzzz", [], false],
  ])("%s: %j", (_, query, expected, fallback) => {
    const result = searchProducts(query, catalog);
    expect(ids(result)).toEqual(expected);
    expect(result.isFuzzyFallback).toBe(fallback);
  });

  it("returns the whole list for a blank query, not as a fallback", () => {
    const result = searchProducts("   ", catalog);
    expect(result.results).toEqual(catalog);
    expect(result.isFuzzyFallback).toBe(false);
  });

  it("breaks equal scores by name and keeps the nearest five misses", () => {
    const list: Product[] = ["delta", "alpha", "charlie", "bravo"].map((name, i) => ({ id: i, name: `${name} syrup` }));
    expect(searchProducts("syrup", list).results.map((p) => p.name)).toEqual([
      "alpha syrup",
      "bravo syrup",
      "charlie syrup",
      "delta syrup",
    ]);

    // Eight near misses of "tablet": three at distance 1, five at distance 2.
    const misses = ["tabxxt", "tablez", "tabyyt", "tablex", "tabzzt", "tablea", "tabwwt", "tabvvt"];
    const near = misses.map((name, i) => ({ id: i, name }));
    const result = searchProducts("tablet", near);
    expect(result.isFuzzyFallback).toBe(true);
    expect(result.results.map((p) => p.name)).toEqual(["tablea", "tablex", "tablez", "tabvvt", "tabwwt"]);
  });

  it("measures each candidate only up to the query length plus two", () => {
    // "amoxicilin" vs "amoxicillin 250mg caps": the word is one edit away, the name cut to 12 is two.
    expect(ids(searchProducts("amoxicilin", catalog))).toEqual([2]);
    // Limit 1 for five letters: a long word cut to seven letters is two longer, so never near.
    expect(searchProducts("vitan", [{ id: 9, name: "vitamins" }]).results).toEqual([]);
    expect(ids(searchProducts("vitan", [{ id: 9, name: "vitans" }]))).toEqual([9]);
  });

  it("agrees with a plain scan over many shared prefixes", () => {
    const words = ["tab", "tabs", "tablet", "tablets", "table", "tabby", "abt", "tlab", "bat"];
    const list = words.flatMap((a, i) => words.map((b, j) => ({ id: i * 100 + j, name: `${a}${b} ${b}` })));
    for (const query of ["tabbets", "tbalets", "tabelts", "tlabets", "tabbx"]) {
      const limit = maxFuzzyDistanceFor(query.length);
      const expected = list
        .map((p) => {
          const cuts = [p.name, ...p.name.split(" ")].map((t) => t.slice(0, query.length + 2));
          return { p, d: Math.min(...cuts.map((t) => boundedLevenshteinDistance(query, t, limit))) };
        })
        .filter((x) => x.d <= limit)
        .sort((a, b) => a.d - b.d || a.p.name.localeCompare(b.p.name))
        .slice(0, 5)
        .map((x) => x.p.id);
      const result = searchProducts(query, list);
      expect(expected.length).toBeGreaterThan(0);
      expect(result.isFuzzyFallback).toBe(true);
      expect(ids(result)).toEqual(expected);
    }
  });

  it("builds a fresh index for a new list object", () => {
    expect(ids(searchProducts("ibu", catalog))).toEqual([4]);
    const renamed = catalog.map((p) => (p.id === 4 ? { ...p, name: "brufen" } : p));
    expect(ids(searchProducts("ibu", renamed))).toEqual([4]);
    expect(ids(searchProducts("bruf", renamed))).toEqual([4]);
    expect(ids(searchProducts("bruf", catalog))).toEqual([]);
  });
});

describe("genericFuzzySearch", () => {
  const people = [
    { id: 1, first: "Ada", last: "Obi", phone: "0803" },
    { id: 2, first: "Obinna", last: "Eze", phone: null },
    { id: 3, first: "Chidi", last: "Obi", phone: "0805" },
    { id: 4, first: "Emeka", last: "Okafor", phone: "0807" },
  ];
  type Person = (typeof people)[number];
  const search = (query: string) => genericFuzzySearch<Person>(query, people, ["first", "last", "phone"]);

  it.each([
    ["obi", [1, 3, 2], false],
    ["ada obi", [1], false],
    ["080", [1, 3, 4], false],
    ["okafr", [4], true],
    ["obinn", [2], false],
    ["xyz", [], false],
    ["qqqqqq", [], false],
  ])("%j finds %j", (query, expected, fallback) => {
    const result = search(query);
    expect(result.results.map((p) => p.id)).toEqual(expected);
    expect(result.isFuzzyFallback).toBe(fallback);
  });

  it("keeps input order for equal scores and returns everything for a blank query", () => {
    const reversed = [...people].reverse();
    expect(genericFuzzySearch("o", reversed, ["last"]).results.map((p) => p.id)).toEqual([4, 3, 1]);
    expect(genericFuzzySearch(" ", people, ["first"]).results).toEqual(people);
  });
});
