/**
 * The daily close as an A4 page: the headline figures in boxes, the payment breakdown and the best
 * sellers. Rendered on the page itself; money is the currency code and whole units.
 */
import { jsPDF } from "jspdf";
import { formatPdfWholeMoney } from "./pdf-money";
import { setPdfText } from "./pdf-page";
import { DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL, DAILY_CLOSE_PROFIT_LABEL, type DailyCloseTotals, type TopProduct } from "../daily-close/daily-close-figures";

export interface DailyClosePdfInput {
  storeName: string;
  reportDate: string;
  currencyCode: string | null;
  aggregatedTotals: DailyCloseTotals;
  cashExpenses: number;
  netCashExpected: number;
  totalProfit: number;
  profitAfterExpenses: number;
  topSellingMeds: readonly TopProduct[];
  generatedAt: string;
  showProfit?: boolean;
}

const MARGIN = 40;

export function DailyClosePdf(input: DailyClosePdfInput): jsPDF {
  const doc = new jsPDF({ unit: "pt", format: "a4", orientation: "portrait" });
  const width = doc.internal.pageSize.getWidth();
  const money = (amount: number) => formatPdfWholeMoney(amount, input.currencyCode);
  const totals = input.aggregatedTotals;
  let y = MARGIN + 12;

  const write = (text: string, size: number, bold: boolean, color = "#1a1a1a", x = MARGIN) => {
    setPdfText(doc, size, bold, color);
    doc.text(text, x, y);
  };
  write(input.storeName || "Store", 16, true);
  y += 20;
  write("Daily Close Report", 13, true);
  y += 16;
  write(`${input.reportDate}, generated ${input.generatedAt}`, 10, false, "#666666");
  y += 24;

  const boxes: [string, number][] = [["Net Sales", totals.total]];
  if (input.showProfit !== false) boxes.push([DAILY_CLOSE_PROFIT_LABEL, input.totalProfit], [DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL, input.profitAfterExpenses]);
  boxes.push(["Refunds", totals.refunds]);
  const gap = 8;
  const boxWidth = (width - 2 * MARGIN - gap * (boxes.length - 1)) / boxes.length;
  boxes.forEach(([label, amount], index) => {
    const x = MARGIN + index * (boxWidth + gap);
    doc.setDrawColor("#d0d0d0");
    doc.rect(x, y, boxWidth, 44);
    const top = y;
    y = top + 14;
    write(label.toUpperCase(), 7, true, "#888888", x + 6);
    y = top + 34;
    write(money(amount), 12, true, "#1a1a1a", x + 6);
    y = top;
  });
  y += 70;

  write("Payment Breakdown", 11, true);
  y += 8;
  const row = (label: string, value: string) => {
    y += 18;
    write(label, 10, false);
    doc.text(value, width - MARGIN, y, { align: "right" });
    doc.setDrawColor("#e5e5e5");
    doc.line(MARGIN, y + 5, width - MARGIN, y + 5);
  };
  row("Cash", money(totals.cash));
  row("Card / POS", money(totals.card));
  for (const account of totals.cardAccounts.values()) row(`  ${account.name}`, money(account.total));
  row("Transfer / Mobile", money(totals.transfer));
  for (const account of totals.transferAccounts.values()) row(`  ${account.name}`, money(account.total));
  row("Credit Sales", money(totals.credit));
  row("Cash Expenses Paid Out", `-${money(input.cashExpenses)}`);
  row("Net Cash Expected", money(input.netCashExpected));

  if (input.topSellingMeds.length > 0) {
    y += 30;
    write("Highest Selling Products", 11, true);
    y += 8;
    for (const product of input.topSellingMeds) row(`${product.name} × ${product.quantity}`, money(product.revenue));
  }
  return doc;
}

export const dailyClosePdfName = (reportDate: string) => `DailyClose_${reportDate}.pdf`;
