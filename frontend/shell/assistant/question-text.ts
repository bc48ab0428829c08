/** The question as the intents read it, and the periods and product names it names. */
import { getLocalTodayDate } from "@/foundation/format/dates";

/** Lower case; only a-z, digits, blanks, "/" and "-"; single blanks; trimmed. */
export function normaliseQuestion(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9\s/-]/g, "")
    .replace(/\s+/g, " ")
    .trim();
}

export interface Period {
  from: string;
  to: string;
  label: string;
}

const pad = (n: number) => String(n).padStart(2, "0");
const isoOf = (year: number, month: number, day: number) => `${year}-${pad(month)}-${pad(day)}`;

function realDate(year: number, month: number, day: number): string | null {
  const date = new Date(year, month - 1, day);
  return date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day ? isoOf(year, month, day) : null;
}

function shiftDay(iso: string, days: number): string {
  const [y, m, d] = iso.split("-").map(Number);
  const date = new Date(y, m - 1, d + days);
  return isoOf(date.getFullYear(), date.getMonth() + 1, date.getDate());
}

const DATE_WORD = String.raw`\d{4}-\d{2}-\d{2}|\d{1,2}/\d{1,2}/\d{4}|today|yesterday`;

/** One side of a range or a single date, as YYYY-MM-DD; null when it is no real day. */
function dayOf(word: string, today: string): string | null {
  if (word === "today") return today;
  if (word === "yesterday") return shiftDay(today, -1);
  let match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(word);
  if (match) return realDate(Number(match[1]), Number(match[2]), Number(match[3]));
  match = /^(\d{1,2})\/(\d{1,2})\/(\d{4})$/.exec(word);
  if (match) return realDate(Number(match[3]), Number(match[2]), Number(match[1]));
  return null;
}

function monthPeriod(year: number, month: number, label: string): Period {
  const last = new Date(year, month, 0).getDate();
  return { from: isoOf(year, month, 1), to: isoOf(year, month, last), label };
}

/** The period the normalised question names, relative to the local day `today`; null when none. */
export function findPeriod(text: string, today: string = getLocalTodayDate()): Period | null {
  const range = new RegExp(String.raw`\bfrom (${DATE_WORD}) to (${DATE_WORD})\b`).exec(text);
  if (range) {
    const from = dayOf(range[1], today);
    const to = dayOf(range[2], today);
    if (from && to) return { from, to, label: `${range[1]} to ${range[2]}` };
  }
  if (/\btoday\b/.test(text)) return { from: today, to: today, label: "today" };
  if (/\byesterday\b/.test(text)) {
    const day = shiftDay(today, -1);
    return { from: day, to: day, label: "yesterday" };
  }
  const [year, month] = today.split("-").map(Number);
  if (/\blast month\b/.test(text)) return month === 1 ? monthPeriod(year - 1, 12, "last month") : monthPeriod(year, month - 1, "last month");
  if (/\bthis month\b/.test(text)) return monthPeriod(year, month, "this month");
  for (const match of text.matchAll(/\b(\d{4}-\d{2}-\d{2}|\d{1,2}\/\d{1,2}\/\d{4})\b/g)) {
    const day = dayOf(match[1], today);
    if (day) return { from: day, to: day, label: match[1] };
  }
  return null;
}

/** Words that never name a product. */
const NOT_PRODUCT_WORDS = new Set(
  (
    "stock stocks inventory item items product products thing things anything something everything nothing drugs medicines goods sales sale left any some it them this that " +
    "low out no current total all our the my your check short dead excess expired expiring enough more much many how hw do does did i we you is are was were there what whats " +
    "which where a an to of for on in at need needs want good ok okay fine reorder restock add change correct fix update count quantity qty sell buy order today yesterday please " +
    "pls kindly can could u me tell show give so far still even got have has had new old level levels"
  ).split(" "),
);

/**
 * The product name in `candidate`, the words a phrase captured: one or more words of letters,
 * digits, "/" and "-" none of which is a word that names no product; null otherwise. A plain loop,
 * not a nested pattern, so a long question cannot make the match run away.
 */
export function productNameOf(candidate: string | undefined): string | null {
  if (!candidate) return null;
  const words = candidate.trim().split(" ");
  if (words.length === 0 || words[0] === "") return null;
  for (const word of words) {
    if (!/^[a-z0-9][a-z0-9/-]*$/.test(word) || NOT_PRODUCT_WORDS.has(word)) return null;
  }
  return words.join(" ");
}
