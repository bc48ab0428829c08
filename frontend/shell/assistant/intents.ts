/** What a question can be about: each help topic, then the five data intents, with the phrases and keywords that score them. */
import { HELP_TOPICS } from "./help-topics";
import { findPeriod, productNameOf } from "./question-text";

export type ToolName = "navigate_help" | "product_stock" | "inventory_status" | "my_sales_today" | "sales_summary" | "profit_summary";

export type ToolArgs = Record<string, string | undefined>;

export interface Intent {
  id: string;
  tool: ToolName;
  label: string;
  phrases: RegExp[];
  keywords: string[];
  buildArgs(captures: Record<string, string>, text: string, today: string): ToolArgs;
}

const NOT_ABOUT_EXPIRY = String.raw`(?!.*\b(?:subscription|licen[cs]e|plan|trial|password|session|token|card)\b)`;

/** The product a phrase captured must be a name: a phrase whose capture is not counts as no match. */
const PRODUCT_PHRASES = [
  /\bhow many (?:packs? of |boxes of |units of |cartons of |tablets of |bottles of )?(?<product>.+?) (?:do we (?:still )?have|do we got|are (?:left|remaining|there)|is left|in stock|left|remaining|we have)\b/,
  /\bis there (?:any )?(?<product>.+?)(?: in stock| available| left)?$/,
  /\b(?:stock|quantity|qty) (?:of|for) (?<product>.+?)$/,
  /\bdo we (?:still )?have (?:any )?(?<product>.+?)(?: in stock| left)?$/,
  /^(?<product>.+?) (?:stock|availability|balance)$/,
];

const DATA_INTENTS: Intent[] = [
  {
    id: "product_stock",
    tool: "product_stock",
    label: "Product stock lookup",
    phrases: PRODUCT_PHRASES,
    keywords: ["stock", "have", "inventory"],
    buildArgs: (captures) => ({ product: captures.product }),
  },
  {
    id: "inventory_status",
    tool: "inventory_status",
    label: "Inventory status",
    phrases: [
      /\blow (?:on )?stock\b/,
      /\bwhats? (?:is )?low\b/,
      /\brunning (?:out|low)\b/,
      /\bout of stock\b/,
      new RegExp(`^${NOT_ABOUT_EXPIRY}.*\\bexpir`),
      /\bshort-? ?dated\b/,
      /\binventory (?:status|health|value|summary|report|level)/,
      /\bneeds? restock/,
      /\bwhat should (?:we|i) (?:re)?order\b/,
      /\bbelow (?:the )?reorder level\b/,
      /\balmost finished\b/,
      /\banything expiring\b/,
    ],
    keywords: ["inventory", "expiring", "expired", "low", "reorder"],
    buildArgs: () => ({}),
  },
  {
    id: "my_sales_today",
    tool: "my_sales_today",
    label: "My sales today",
    phrases: [/\bmy sales\b/, /\bhow am i doing\b/, /\bhave i (?:sold|made)\b/, /\bmy (?:takings|numbers|performance)\b/, /\bwhat did i sell\b/],
    keywords: ["my", "sold", "i", "me"],
    buildArgs: () => ({}),
  },
  {
    id: "sales_summary",
    tool: "sales_summary",
    label: "Store sales for a date",
    phrases: [
      /\btotal sales\b/,
      /\bhow many sales\b/,
      /(?<!\bmy )\bsales (?:today|yesterday|for|on|from|between|this|last)\b/,
      /\bsales report (?:for|on|from)\b/,
      /\bstore sales\b/,
      /\b(?:todays|cash|card|transfer) sales\b/,
      /\bhow many transactions\b/,
      /\bhow much (?:did|have) we (?:make|made|sell|sold)\b/,
      /\bhows business\b/,
      /\btakings\b/,
    ],
    keywords: ["sales", "transactions"],
    buildArgs: (_captures, text, today) => {
      const period = findPeriod(text, today);
      const date = period?.from ?? today;
      return { date, requestedTo: period && period.to !== period.from ? period.to : undefined };
    },
  },
  {
    id: "profit_summary",
    tool: "profit_summary",
    label: "Profit summary",
    phrases: [
      /\bprofit\b/,
      /\bmargin\b/,
      /\brevenue\b/,
      /\bp and l\b/,
      /\bpnl\b/,
      /\bnet income\b/,
      /\bearnings\b/,
      /\bbottom line\b/,
      /\bafter expenses\b/,
      /\bcogs\b/,
      /\bcost of goods\b/,
      /\btotal expenses\b/,
      /\bexpenses (?:this|last)\b/,
      /\bspent on\b/,
    ],
    keywords: ["profit", "margin", "revenue", "expenses", "cogs", "earnings", "income"],
    buildArgs: (_captures, text, today) => {
      const period = findPeriod(text, today);
      return { from: period?.from ?? today, to: period?.to ?? today };
    },
  },
];

export const INTENTS: readonly Intent[] = [
  ...HELP_TOPICS.map(
    (topic): Intent => ({ id: topic.id, tool: "navigate_help", label: topic.title, phrases: topic.phrases, keywords: topic.keywords, buildArgs: () => ({ topic: topic.id }) }),
  ),
  ...DATA_INTENTS,
];

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const keywordPatterns = new Map<string, RegExp>();
function keywordPattern(keyword: string): RegExp {
  let pattern = keywordPatterns.get(keyword);
  if (!pattern) keywordPatterns.set(keyword, (pattern = new RegExp(`\\b${escapeRegExp(keyword)}\\b`)));
  return pattern;
}

export interface ScoredIntent {
  intent: Intent;
  score: number;
  captures: Record<string, string>;
}

/** 3 per matching phrase and 1 per keyword found as a whole word; the first matching phrase's captures win. */
export function scoreIntent(intent: Intent, text: string): ScoredIntent {
  let score = 0;
  const captures: Record<string, string> = {};
  for (const phrase of intent.phrases) {
    const match = phrase.exec(text);
    if (!match) continue;
    const groups = match.groups ?? {};
    if ("product" in groups && productNameOf(groups.product) === null) continue;
    score += 3;
    for (const [name, value] of Object.entries(groups)) if (value !== undefined && !(name in captures)) captures[name] = name === "product" ? productNameOf(value)! : value;
  }
  for (const keyword of intent.keywords) if (keywordPattern(keyword).test(text)) score += 1;
  return { intent, score, captures };
}
