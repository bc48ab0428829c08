/**
 * Products that go well with what is in the cart, from a fixed table of rules and category groups.
 * A rule fires on a cart line by its category or by a keyword in its name; a group fires when one
 * of its names matches the line's category. Two texts match when both are non-empty and either
 * contains the other, lower-cased.
 */
import type { CartLine, CartProduct } from "./cart-types";
import { isServiceLine, lineProductId } from "./cart-types";

export interface SuggestionRule {
  triggerCategory?: string;
  keywords?: readonly string[];
  categories?: readonly string[];
  names?: readonly string[];
}

const V = "Vitamins";
const VS = "Vitamins & Supplements";

export const CATEGORY_AFFINITY_GROUPS: readonly (readonly string[])[] = [
  ["Antimalarials", "Antityphoids", "Antipyretics", VS],
  ["Cough & Cold", "Respiratory", "Antihistamines", VS],
  ["Analgesics", "Antipyretics", VS],
  ["Antacids", "Digestives", "Probiotics"],
  ["First Aid", "Antiseptics", VS],
  ["Dermatologicals", "Skin Care", "Antifungals"],
  ["Antidiabetics", "Cardiovascular", VS],
  ["Family Planning", "Sexual Health"],
];

export const SUGGESTION_RULES: readonly SuggestionRule[] = [
  { triggerCategory: "Analgesics", keywords: ["pain relief", "painkiller"], categories: ["Antacids", V, VS] },
  { triggerCategory: "Antimalarials", categories: [V, VS, "Analgesics", "Antipyretics"] },
  { triggerCategory: "Antityphoids", keywords: ["typhoid"], categories: ["Antimalarials", "Antipyretics", V, VS] },
  { triggerCategory: "Antibiotics", categories: [V, VS, "Probiotics"] },
  { triggerCategory: "Antipyretics", keywords: ["fever", "paracetamol", "panadol"], categories: ["Analgesics", V, VS] },
  { triggerCategory: "Cough & Cold", keywords: ["cough syrup", "cold and flu"], categories: [V, VS, "Lozenges"] },
  { triggerCategory: "Respiratory", categories: [V, VS, "Lozenges"] },
  { triggerCategory: "Antihistamines", keywords: ["allergy", "antiallergic"], categories: ["Nasal Sprays", "Eye Care", "Eye Drops"] },
  { triggerCategory: "Antacids", keywords: ["indigestion", "acidity"], categories: ["Probiotics", "Analgesics"] },
  { triggerCategory: "Digestives", categories: ["Probiotics", "Antacids"] },
  {
    triggerCategory: "Antidiabetics",
    keywords: ["diabetes", "insulin", "glucometer"],
    categories: [V, VS],
    names: ["Glucometer Strips", "Test Strips"],
  },
  { triggerCategory: "Cardiovascular", keywords: ["hypertension", "blood pressure"], categories: [V, VS] },
  { triggerCategory: "Dermatologicals", keywords: ["skin cream", "ointment"], categories: ["Skin Care", "Sunscreen"], names: ["Moisturizer", "Sunscreen"] },
  { triggerCategory: "Eye Care", keywords: ["eye drop"], names: ["Eye Wash", "Reading Glasses"] },
  { triggerCategory: "Ear Care", keywords: ["ear drop"], names: ["Cotton Buds"] },
  { triggerCategory: V, categories: [VS, "Probiotics"] },
  { triggerCategory: VS, categories: [V, "Probiotics"] },
  { triggerCategory: "Family Planning", keywords: ["contraceptive", "condom"], names: ["Lubricant Gel"] },
  { triggerCategory: "First Aid", keywords: ["wound care", "bandage", "plaster"], names: ["Antiseptic", "Cotton Wool", "Bandage"] },
  { triggerCategory: "Antiseptics", names: ["Cotton Wool", "Bandage", "Wound Dressing"] },
  { triggerCategory: "Sexual Health", categories: [V, VS], names: ["Lubricant Gel"] },
  { triggerCategory: "Oral Care", keywords: ["dental"], names: ["Mouthwash", "Dental Floss"] },
  { triggerCategory: "Antifungals", keywords: ["fungal", "athlete's foot"], names: ["Foot Powder", "Antiseptic"] },
  { triggerCategory: "Antivirals", categories: [V, VS] },
  { triggerCategory: "Baby Products", names: ["Baby Wipes", "Baby Oil", "Molfix Diapers", "Pampers", "Baby Powder"] },
  { keywords: ["bread", "sliced bread", "loaf"], names: ["Lipton tea", "Milo", "Blue Band", "Butter", "Milk"] },
  {
    keywords: ["toothbrush", "tooth brush", "toothpaste", "tooth paste"],
    names: ["Colgate", "Close Up", "Listerine", "Dental Floss", "Toothpaste", "Mouthwash"],
  },
  { keywords: ["diaper", "pampers", "molfix"], names: ["Baby Wipes", "Baby Oil", "Baby Powder"] },
  { keywords: ["soap", "bathing soap", "dettol"], names: ["Sponge", "Body Lotion", "Vaseline"] },
  { triggerCategory: "Grains & Staples", keywords: ["rice", "beans", "garri", "semovita"], names: ["Cooking Oil", "Seasoning Cubes", "Salt"] },
  { triggerCategory: "Beverages", keywords: ["soft drink", "malt", "juice"], names: ["Biscuits", "Snacks", "Chin Chin"] },
  { triggerCategory: "Cleaning Supplies", keywords: ["detergent", "bleach", "disinfectant"], names: ["Air Freshener", "Hand Gloves", "Sponge"] },
  { triggerCategory: "Cosmetics", keywords: ["makeup", "cosmetic"], names: ["Cotton Pads", "Makeup Remover"] },
  { triggerCategory: "Phone Accessories", keywords: ["phone charger", "earpiece", "earphone"], names: ["Screen Protector", "Power Bank", "Phone Case"] },
  { triggerCategory: "Stationery", keywords: ["notebook", "exercise book"], names: ["Pen", "Pencil", "Ruler"] },
];

export const MAX_CART_SUGGESTIONS = 4;

/** Both non-empty and either contains the other, case ignored. */
export function textsMatch(a: string | null | undefined, b: string | null | undefined): boolean {
  return lowerTextsMatch((a ?? "").toLowerCase(), (b ?? "").toLowerCase());
}

type SuggestibleProduct = Pick<CartProduct, "id" | "name" | "category_name" | "stock">;
type SuggestionLine = Pick<CartLine, "id" | "product_id" | "name" | "category_name" | "item_type">;

/** Up to 4 in-stock products not in the cart that go with it, in product-list order. */
export function getCartSuggestions<T extends SuggestibleProduct>(cart: readonly SuggestionLine[], products: readonly T[]): T[] {
  if (cart.length === 0 || products.length === 0) return [];
  const categories = new Set<string>();
  const names = new Set<string>();
  const cartCategories = new Set<string>();
  for (const line of cart) {
    const name = (line.name ?? "").toLowerCase();
    const category = isServiceLine(line) ? "" : (line.category_name ?? "").toLowerCase();
    if (category) cartCategories.add(category);
    for (const rule of SUGGESTION_RULES) {
      const fires = textsMatch(rule.triggerCategory, category) || (rule.keywords ?? []).some((keyword) => name.includes(keyword));
      if (!fires) continue;
      for (const suggested of rule.categories ?? []) categories.add(suggested.toLowerCase());
      for (const suggested of rule.names ?? []) names.add(suggested.toLowerCase());
    }
    for (const group of CATEGORY_AFFINITY_GROUPS) {
      if (group.some((member) => textsMatch(member, category))) for (const member of group) categories.add(member.toLowerCase());
    }
  }

  const inCart = new Set(cart.map((line) => lineProductId(line)));
  const texts = lowerCasedTexts(products);
  const pick = (fits: (name: string, category: string) => boolean) => {
    const picked: T[] = [];
    for (let i = 0; i < products.length && picked.length < MAX_CART_SUGGESTIONS; i++) {
      const product = products[i];
      if (inCart.has(product.id) || !(Number(product.stock ?? 0) > 0)) continue;
      if (fits(texts.names[i], texts.categories[i])) picked.push(product);
    }
    return picked;
  };

  const wantedCategories = [...categories];
  const wantedNames = [...names];
  const suggested = pick(
    (name, category) => wantedCategories.some((wanted) => lowerTextsMatch(wanted, category)) || wantedNames.some((wanted) => name.includes(wanted)),
  );
  if (suggested.length > 0 || cartCategories.size === 0) return suggested;
  const ownCategories = [...cartCategories];
  return pick((_name, category) => ownCategories.some((own) => lowerTextsMatch(own, category)));
}

function lowerTextsMatch(x: string, y: string): boolean {
  return x !== "" && y !== "" && (x.includes(y) || y.includes(x));
}

interface LowerCasedTexts {
  names: string[];
  categories: string[];
}

// The suggestions run on every change of the cart: a list's lower-cased texts are made once.
const lowerCased = new WeakMap<readonly object[], LowerCasedTexts>();

function lowerCasedTexts(products: readonly SuggestibleProduct[]): LowerCasedTexts {
  let texts = lowerCased.get(products);
  if (!texts) {
    texts = {
      names: products.map((product) => (product.name ?? "").toLowerCase()),
      categories: products.map((product) => (product.category_name ?? "").toLowerCase()),
    };
    lowerCased.set(products, texts);
  }
  return texts;
}
