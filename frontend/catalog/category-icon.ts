/**
 * The picture of a category, from its name: a keyword it contains, else a keyword one of its words
 * is a near-misspelling of, else one of a fixed set picked by a hash of the name, so a category
 * always keeps the same picture.
 */
import {
  Baby, Bandage, Bath, Beef, Beer, Bone, BookOpen, Brain, Bug, Building2, Cable, Candy, Carrot, Cigarette, Citrus, Coffee,
  Construction, Cookie, Croissant, CupSoda, Droplet, Ear, Eye, Fish, Gamepad2, Gem, Hammer, HardHat, HeartPulse,
  IceCreamCone, Leaf, Lightbulb, Milk, Package, PaintBucket, PawPrint, Pill, Plug, ShieldPlus, Shirt, ShoppingBasket,
  Smartphone, Snowflake, Sparkles, SprayCan, Stethoscope, Syringe, Thermometer, UtensilsCrossed, Wind, Wine, Wrench, Zap,
  type LucideIcon,
} from "lucide-react";
import { boundedLevenshteinDistance } from "@/foundation/search";

const KEYWORDS: readonly (readonly [string, LucideIcon])[] = [
  ["analges", Pill],
  ["antacid", Pill],
  ["pain", Pill],
  ["antibiotic", ShieldPlus],
  ["vitamin", Citrus],
  ["supplement", Leaf],
  ["antiseptic", Droplet],
  ["disinfect", Droplet],
  ["hypertens", HeartPulse],
  ["cardio", HeartPulse],
  ["heart", HeartPulse],
  ["diabet", Syringe],
  ["injection", Syringe],
  ["malaria", Bug],
  ["cream", Sparkles],
  ["skin", Sparkles],
  ["derma", Sparkles],
  ["beauty", Sparkles],
  ["cosmetic", Sparkles],
  ["perfume", Sparkles],
  ["fragrance", Sparkles],
  ["histamine", Wind],
  ["cough", Wind],
  ["cold", Wind],
  ["respirat", Wind],
  ["eye", Eye],
  ["ear", Ear],
  ["baby", Baby],
  ["child", Baby],
  ["first aid", Bandage],
  ["wound", Bandage],
  ["bone", Bone],
  ["ortho", Bone],
  ["mental", Brain],
  ["neuro", Brain],
  ["clinic", Stethoscope],
  ["diagnostic", Stethoscope],
  ["fever", Thermometer],
  ["drug", Pill],
  ["wine", Wine],
  ["beer", Beer],
  ["alcohol", Wine],
  ["liquor", Wine],
  ["coffee", Coffee],
  ["tea", Coffee],
  ["juice", CupSoda],
  ["soda", CupSoda],
  ["soft drink", CupSoda],
  ["water", CupSoda],
  ["beverage", CupSoda],
  ["drink", CupSoda],
  ["dairy", Milk],
  ["milk", Milk],
  ["meat", Beef],
  ["poultry", Beef],
  ["seafood", Fish],
  ["fish", Fish],
  ["produce", Carrot],
  ["vegetable", Carrot],
  ["fruit", Carrot],
  ["bakery", Croissant],
  ["bread", Croissant],
  ["biscuit", Cookie],
  ["cookie", Cookie],
  ["snack", Candy],
  ["candy", Candy],
  ["confection", Candy],
  ["ice cream", IceCreamCone],
  ["frozen", Snowflake],
  ["tobacco", Cigarette],
  ["cigar", Cigarette],
  ["apparel", Shirt],
  ["clothing", Shirt],
  ["electronics", Smartphone],
  ["toy", Gamepad2],
  ["game", Gamepad2],
  ["machine", Wrench],
  ["hardware", Wrench],
  ["tool", Wrench],
  ["stationery", BookOpen],
  ["book", BookOpen],
  ["jewel", Gem],
  ["pet", PawPrint],
  ["provision", ShoppingBasket],
  ["grocery", ShoppingBasket],
  ["toiletr", SprayCan],
  ["food", UtensilsCrossed],
  ["clean", SprayCan],
  ["hygiene", SprayCan],
  ["construction", Construction],
  ["building material", Building2],
  ["cement", Building2],
  ["concrete", Building2],
  ["block", Building2],
  ["timber", Hammer],
  ["lumber", Hammer],
  ["electrical", Zap],
  ["electric", Zap],
  ["wiring", Zap],
  ["wire", Zap],
  ["switch", Zap],
  ["cable", Cable],
  ["socket", Plug],
  ["lighting", Lightbulb],
  ["bulb", Lightbulb],
  ["lamp", Lightbulb],
  ["plumbing", Droplet],
  ["pipe", Droplet],
  ["fitting", Droplet],
  ["faucet", Droplet],
  ["paint", PaintBucket],
  ["coating", PaintBucket],
  ["varnish", PaintBucket],
  ["sanitary", Bath],
  ["toilet", Bath],
  ["bathroom", Bath],
  ["safety", HardHat],
  ["helmet", HardHat],
  ["fastener", Wrench],
  ["adhesive", Wrench],
];

const FALLBACKS: readonly LucideIcon[] = [
  Pill, Leaf, Sparkles, Droplet, HeartPulse, Syringe, Wind, Bandage, Bone, Brain, Stethoscope, Thermometer, Citrus, Ear, Eye,
  ShoppingBasket, Gem, Wrench,
];

/** Longest keyword first, so "ice cream" wins over "cream"; equal lengths keep table order. */
const BY_LENGTH = [...KEYWORDS].sort((a, b) => b[0].length - a[0].length);

const FUZZY_MIN_KEYWORD = 5;
const FUZZY_MIN_WORD = 4;
const FUZZY_MAX_LENGTH_GAP = 3;

function closestKeyword(word: string): LucideIcon | null {
  let best: LucideIcon | null = null;
  let bestDistance = Infinity;
  for (const [keyword, icon] of KEYWORDS) {
    if (keyword.length < FUZZY_MIN_KEYWORD) continue;
    const distance = boundedLevenshteinDistance(word, keyword, FUZZY_MAX_LENGTH_GAP);
    if (distance <= Math.floor(0.3 * keyword.length) && distance < bestDistance) {
      best = icon;
      bestDistance = distance;
    }
  }
  return best;
}

/** h = h x 31 + character code in 32-bit signed arithmetic, from 0. */
function nameHash(text: string): number {
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return hash;
}

export function getCategoryIcon(name: string | null | undefined): LucideIcon {
  if (!name) return Package;
  const lower = name.toLowerCase();
  const contained = BY_LENGTH.find(([keyword]) => lower.includes(keyword));
  if (contained) return contained[1];
  for (const word of lower.split(/[^a-z]+/)) {
    if (word.length < FUZZY_MIN_WORD) continue;
    const icon = closestKeyword(word);
    if (icon) return icon;
  }
  return FALLBACKS[Math.abs(nameHash(lower)) % FALLBACKS.length];
}
