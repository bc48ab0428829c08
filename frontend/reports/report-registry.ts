/**
 * The six exportable reports, described once: label, file prefix, which filters each takes, which
 * columns hold dates or names, the sales report's PDF widths and its drill-down column.
 */
import {
  fetchCustomerReportData,
  fetchExpensesReportData,
  fetchProfitLossReportData,
  fetchSalesReportData,
  fetchStockBatchReportData,
  fetchTopSellersReportData,
  type ReportRow,
  type SalesFilters,
} from "./report-queries";

export type ReportId = "sales" | "stock_batches" | "profit-loss" | "customers" | "expenses" | "top_sellers";

interface ReportDefinition {
  id: ReportId;
  label: string;
  filePrefix: string;
  takesDateRange: boolean;
  takesSalesFilters: boolean;
  headers: readonly string[];
  dateColumns: readonly string[];
  nameColumns: readonly string[];
  columnFlex?: readonly number[];
  drilldownColumn?: string;
  fetch: (from?: string, to?: string, filters?: SalesFilters) => Promise<ReportRow[]>;
}

const REPORTS: readonly ReportDefinition[] = [
  {
    id: "sales",
    label: "Sales Report",
    filePrefix: "Sales_Report",
    takesDateRange: true,
    takesSalesFilters: true,
    headers: ["Transaction #", "Date", "Customer", "Cashier", "Payment Method", "Subtotal", "Tax", "Discount", "Total", "Refunded", "Net Total", "Status"],
    dateColumns: ["Date"],
    nameColumns: [],
    columnFlex: [1.8, 1.3, 1.3, 1.2, 1, 1, 0.8, 1, 1, 1, 1, 1],
    drilldownColumn: "Transaction #",
    fetch: fetchSalesReportData,
  },
  {
    id: "stock_batches",
    label: "Inventory Valuation Report",
    filePrefix: "Inventory_Valuation_Report",
    takesDateRange: false,
    takesSalesFilters: false,
    headers: ["Product", "Generic Name", "Form", "Strength", "Stock Qty", "Reorder Level", "Cost Price", "Selling Price", "Stock Value", "Nearest Expiry"],
    dateColumns: ["Nearest Expiry"],
    nameColumns: ["Product"],
    fetch: () => fetchStockBatchReportData(),
  },
  {
    id: "profit-loss",
    label: "Profit & Loss",
    filePrefix: "ProfitLoss",
    takesDateRange: true,
    takesSalesFilters: true,
    headers: ["Month", "Revenue", "COGS", "Gross Profit", "Expenses", "Net Profit", "Margin %"],
    dateColumns: [],
    nameColumns: [],
    fetch: fetchProfitLossReportData,
  },
  {
    id: "customers",
    label: "Customer Report",
    filePrefix: "Customer_Report",
    takesDateRange: false,
    takesSalesFilters: false,
    headers: ["Name", "Phone", "Email", "Loyalty Points", "Outstanding Balance", "Credit Limit", "Total Purchases", "Total Spent", "Last Purchase"],
    dateColumns: ["Last Purchase"],
    nameColumns: [],
    fetch: () => fetchCustomerReportData(),
  },
  {
    id: "expenses",
    label: "Expenses Report",
    filePrefix: "Expenses",
    takesDateRange: true,
    takesSalesFilters: false,
    headers: ["Date", "Category", "Description", "Vendor", "Amount", "Payment Method", "Reference"],
    dateColumns: ["Date"],
    nameColumns: [],
    fetch: (from, to) => fetchExpensesReportData(from, to),
  },
  {
    id: "top_sellers",
    label: "Top Sellers Report",
    filePrefix: "Top_Sellers",
    takesDateRange: true,
    takesSalesFilters: true,
    headers: ["Product", "Category", "Qty Sold", "Revenue", "Avg Price"],
    dateColumns: [],
    nameColumns: ["Product", "Category"],
    fetch: fetchTopSellersReportData,
  },
];

export const reportList: readonly { id: ReportId; label: string }[] = REPORTS.map(({ id, label }) => ({ id, label }));

export function getReportDefinition(id: ReportId): ReportDefinition {
  const report = REPORTS.find((entry) => entry.id === id);
  if (!report) throw new Error(`Unknown report: ${id}`);
  return report;
}

export const getReportHeaders = (id: ReportId): string[] => [...getReportDefinition(id).headers];
export const reportSupportsDateRange = (id: ReportId): boolean => getReportDefinition(id).takesDateRange;
export const reportSupportsSalesFilters = (id: ReportId): boolean => getReportDefinition(id).takesSalesFilters;
export const getReportDrilldownColumn = (id: ReportId): string | undefined => getReportDefinition(id).drilldownColumn;

export const PROFIT_LOSS_FILTERED_NOTE =
  "Expenses are excluded because this report is filtered by staff or payment method - these figures are a contribution margin, not a full store P&L. Run it without a filter for the complete picture.";

export function getReportNote(id: ReportId, filters: SalesFilters = {}): string | undefined {
  return id === "profit-loss" && (filters.staffId || filters.paymentMethod) ? PROFIT_LOSS_FILTERED_NOTE : undefined;
}
