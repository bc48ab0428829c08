/** The daily close as a spreadsheet: text cells guarded and quoted, amounts as plain numbers. */
import { reportCsvRow } from "../report-csv";
import { DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL, DAILY_CLOSE_PROFIT_LABEL, type DailyCloseTotals, type TopProduct } from "./daily-close-figures";

export interface DailyCloseCsvInput {
  totals: DailyCloseTotals;
  cashExpenses: number;
  netCash: number;
  /** Both profit figures, or null when the user may not see them. */
  profits: { before: number; after: number } | null;
  topProducts: readonly (TopProduct & { shownName: string })[];
  /** The export day as DD/MM/YYYY. */
  generated: string;
}

type Cell = string | number;

export function dailyCloseCsv({ totals, cashExpenses, netCash, profits, topProducts, generated }: DailyCloseCsvInput): string {
  const accountRows = (accounts: DailyCloseTotals["cardAccounts"]): Cell[][] => [...accounts.values()].map((account) => [`  - ${account.name}`, account.total]);
  const rows: Cell[][] = [
    ["Daily Close Report", `Generated: ${generated}`],
    ["Total Net Sales", totals.total],
    ["Total Refunds", totals.refunds],
    ["Cash Expected (gross)", totals.cash],
    ["Cash Expenses Paid Out", cashExpenses],
    ["Net Cash Expected", netCash],
    ["Transfer / Mobile", totals.transfer],
    ...(profits ? [[DAILY_CLOSE_PROFIT_LABEL, profits.before], [DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL, profits.after]] : []),
    [],
    ["Payment Breakdown"],
    ["Method", "Amount"],
    ["Cash", totals.cash],
    ["Card / POS", totals.card],
    ...accountRows(totals.cardAccounts),
    ["Transfer / Mobile", totals.transfer],
    ...accountRows(totals.transferAccounts),
    ["Credit Sales", totals.credit],
    ...(totals.other !== 0 ? [["Other (uncategorized)", totals.other]] : []),
    [],
    ["Highest Selling Products"],
    ["Product", "Qty Sold", "Revenue"],
    ...topProducts.map((product) => [product.shownName, product.quantity, product.revenue]),
  ];
  const plain = (value: Cell) => (typeof value === "number" ? Number(value.toFixed(2)) : value);
  return rows.map((row) => reportCsvRow(row.map(plain))).join("\n");
}

/** Named by the day of the export in UTC, whatever day the report is of. */
export const dailyCloseCsvName = (now: Date = new Date()) => `Daily_Close_Report_${now.toISOString().slice(0, 10)}.csv`;
