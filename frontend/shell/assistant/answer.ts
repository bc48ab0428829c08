/**
 * Answers a typed question without the network: the best-scoring intent's tool runs against the
 * local database within the user's permissions, or the assistant says what it did not catch.
 */
import { getProductsWithStock } from "@/catalog/product-reads";
import { formatCurrency } from "@/foundation/format/currency";
import { formatDateToDDMMYYYY, getLocalTodayDate } from "@/foundation/format/dates";
import { calculateNetSaleAmount, roundMoney } from "@/foundation/money";
import { searchProducts } from "@/foundation/search";
import { hasPermission, type SessionUser } from "@/identity";
import { describeStock } from "@/pos/stock-wording";
import { getRecentSales, getSalesTotalsByPaymentMethod, getTransactionCountByDate } from "@/pos/sale-reads";
import { toQueryRange } from "@/reports/expense-spread";
import { fetchProfitLossReportData } from "@/reports/report-queries";
import { getOutstandingBackorders } from "@/stock/backorders";
import { getLowStockAlerts, getStockBatchStats } from "@/stock/stock-alerts";
import { HELP_TOPICS } from "./help-topics";
import { INTENTS, scoreIntent, type ToolArgs, type ToolName } from "./intents";
import { normaliseQuestion } from "./question-text";

export type AnswerKind = "answer" | "help" | "fallback" | "denied" | "error";

export interface AnswerAction {
  label: string;
  href: string;
}

export interface Answer {
  kind: AnswerKind;
  text: string;
  actions?: AnswerAction[];
}

export interface AnswerContext {
  user: SessionUser | null;
  permissionGroup: Parameters<typeof hasPermission>[1];
  currencyCode: string | null;
  expiryWarningDays: number;
  /** Names as the store shows them (upper case unless turned off). */
  showName(name: string): string;
  /** The local day the question is asked on, YYYY-MM-DD. */
  now: string;
}

interface Tool {
  name: ToolName;
  requiredPermission?: string;
  examples: string[];
  run(args: ToolArgs, context: AnswerContext): Promise<Answer>;
}

const may = (context: AnswerContext, permission: string | null | undefined) => !permission || hasPermission(context.user, context.permissionGroup, permission);
const money = (amount: number, context: AnswerContext) => formatCurrency(roundMoney(amount), context.currencyCode || "NGN");
const num = (value: unknown) => Number(value) || 0;

const TOOLS: Record<ToolName, Tool> = {
  navigate_help: {
    name: "navigate_help",
    examples: [],
    run: async ({ topic: id }, context) => {
      const topic = HELP_TOPICS.find((entry) => entry.id === id);
      if (!topic) return { kind: "help", text: "I don't have help for that yet." };
      if (!may(context, topic.permission)) return { kind: "denied", text: `${topic.title} is available, but you'll need permission from your store owner to access it.` };
      return { kind: "help", text: `${topic.title}: ${topic.steps.join(" → ")}`, ...(topic.link ? { actions: [{ label: topic.title, href: topic.link }] } : {}) };
    },
  },
  product_stock: {
    name: "product_stock",
    examples: ["how many paracetamol do we have"],
    run: async ({ product }, context) => {
      const found = searchProducts(product ?? "", await getProductsWithStock()).results;
      if (!product || found.length === 0) return { kind: "answer", text: "I couldn't find a product matching that name." };
      const [best, ...others] = found;
      const name = context.showName(best.name);
      let text: string;
      if (may(context, "view_stock_quantities")) {
        const [owed] = await getOutstandingBackorders([best.id]);
        text = `${name}: ${num(best.stock)} in stock`;
        if (owed && owed.outstanding > 0) text += `, ${owed.outstanding} owed to customers`;
        if (num(best.reorder_level) > 0) text += ` (reorder level: ${num(best.reorder_level)})`;
      } else {
        text = `${name}: ${describeStock(num(best.stock), num(best.reorder_level), false).toLowerCase()}`;
      }
      const alternates = others.slice(0, 3).map((other) => context.showName(other.name));
      if (alternates.length > 0) text += `. Did you mean one of: ${alternates.join(", ")}?`;
      return { kind: "answer", text };
    },
  },
  inventory_status: {
    name: "inventory_status",
    examples: ["what's low on stock"],
    run: async (_args, context) => {
      const [stats, alerts] = await Promise.all([getStockBatchStats(context.expiryWarningDays), getLowStockAlerts()]);
      const low = stats.low_stock_count + stats.critical_stock_count;
      let text = `${low} product(s) low on stock, ${stats.expiring_soon_count} expiring soon, ${stats.expired_count} expired`;
      if (may(context, "view_cost_fields")) text += `, stock value: ${money(stats.total_stock_batch_value, context)}`;
      text += ".";
      if (low > 0 && alerts.length > 0) text += ` Low-stock alerts include: ${alerts.map((alert) => context.showName(alert.product)).join(", ")}.`;
      return { kind: "answer", text };
    },
  },
  my_sales_today: {
    name: "my_sales_today",
    requiredPermission: "process_sales",
    examples: ["my sales today"],
    run: async (_args, context) => {
      const sales = await getRecentSales(context.user?.id ?? null, { from: context.now, to: context.now });
      const total = sales.reduce((sum, sale) => sum + calculateNetSaleAmount(num(sale.total_amount), num(sale.total_refunded)), 0);
      return { kind: "answer", text: `You've made ${sales.length} sale(s) today, totalling ${money(total, context)}.` };
    },
  },
  sales_summary: {
    name: "sales_summary",
    requiredPermission: "view_reports",
    examples: ["how many sales today"],
    run: async ({ date = getLocalTodayDate(), requestedTo }, context) => {
      const [totals, count] = await Promise.all([getSalesTotalsByPaymentMethod(date), getTransactionCountByDate(date)]);
      const total = totals.reduce((sum, row) => sum + num(row.total), 0);
      const day = formatDateToDDMMYYYY(date);
      let text = `${day}: ${count} sale(s) totalling ${money(total, context)}.`;
      if (requestedTo) text += ` (You asked about a range up to ${formatDateToDDMMYYYY(requestedTo)}; this is just ${day} — ask about one date at a time for now.)`;
      return { kind: "answer", text };
    },
  },
  profit_summary: {
    name: "profit_summary",
    requiredPermission: "view_financial_reports",
    examples: ["net profit this month"],
    run: async ({ from = getLocalTodayDate(), to = from }, context) => {
      const range = toQueryRange({ from, to });
      const rows = await fetchProfitLossReportData(range.from, range.to);
      const sum = (field: string) => rows.reduce((total, row) => total + num(row[field]), 0);
      const revenue = sum("Revenue");
      const gross = sum("Gross Profit");
      const net = sum("Net Profit");
      const margin = revenue > 0 ? net / revenue : 0;
      const period = from === to ? formatDateToDDMMYYYY(from) : `${formatDateToDDMMYYYY(from)} to ${formatDateToDDMMYYYY(to)}`;
      return {
        kind: "answer",
        text: `${period}: revenue ${money(revenue, context)}, gross profit ${money(gross, context)}, net profit ${money(net, context)} (margin ${(margin * 100).toFixed(1)}%).`,
      };
    },
  },
};

const TOOL_ORDER: readonly ToolName[] = ["navigate_help", "product_stock", "inventory_status", "my_sales_today", "sales_summary", "profit_summary"];
const MAX_SUGGESTIONS = 5;

/** One prompt per tool the user may use: "how do i" and the first permitted topic, then each tool's first example. */
export function suggestionsFor(context: AnswerContext): string[] {
  const prompts: string[] = [];
  for (const name of TOOL_ORDER) {
    const tool = TOOLS[name];
    if (!may(context, tool.requiredPermission)) continue;
    if (name === "navigate_help") {
      const topic = HELP_TOPICS.find((entry) => may(context, entry.permission));
      if (topic) prompts.push(`how do i ${topic.title.toLowerCase()}`);
    } else if (tool.examples[0]) {
      prompts.push(tool.examples[0]);
    }
  }
  return prompts.slice(0, MAX_SUGGESTIONS);
}

function fallbackAnswer(context: AnswerContext): Answer {
  const suggestions = suggestionsFor(context);
  return { kind: "fallback", text: suggestions.length > 0 ? `I didn't catch that. Try one of these:\n${suggestions.join("\n")}` : "I didn't catch that." };
}

const ERROR_ANSWER: Answer = { kind: "error", text: "Something went wrong answering that. Please try again." };

export async function answerQuestion(question: string, context: AnswerContext): Promise<Answer> {
  try {
    const text = normaliseQuestion(question);
    const ranked = INTENTS.map((intent) => scoreIntent(intent, text))
      .filter((scored) => scored.score >= 3)
      .sort((a, b) => b.score - a.score);
    if (ranked.length === 0) return fallbackAnswer(context);
    const top = ranked.filter((scored) => scored.score === ranked[0].score);
    if (top.length > 1) return { kind: "fallback", text: `Did you mean: ${top.map((scored) => scored.intent.label).join(" or ")}?` };
    const [{ intent, captures }] = top;
    if (!context.user) return { kind: "denied", text: "You need to be signed in to do that." };
    const tool = TOOLS[intent.tool];
    if (!tool) return ERROR_ANSWER;
    const args = intent.buildArgs(captures, text, context.now);
    if (!may(context, tool.requiredPermission)) {
      if (tool.name === "sales_summary" && may(context, TOOLS.my_sales_today.requiredPermission)) {
        const own = await TOOLS.my_sales_today.run({}, context);
        const asked = args.date;
        return asked && asked !== context.now ? { ...own, text: `${own.text} (Note: you can only see your own sales, so this is today's, not ${asked}.)` } : own;
      }
      return { kind: "denied", text: "You don't have permission to see that." };
    }
    return await tool.run(args, context);
  } catch (error) {
    console.error("The assistant could not answer:", error);
    return ERROR_ANSWER;
  }
}
