"use client";

/**
 * The Daily Close: one local day's takings for the end-of-day count, with the cash that should be
 * in the drawer, the profit estimate (hidden from sales staff), the payment breakdown, the best
 * sellers, the day's sales and refunds, and the CSV export.
 */
import { useQuery } from "@tanstack/react-query";
import { format } from "date-fns";
import { BanknoteIcon, CloudUploadIcon, DatabaseBackupIcon, DownloadIcon, LandmarkIcon, PrinterIcon, ReceiptIcon, TrendingUpIcon, Undo2Icon, WalletIcon } from "lucide-react";
import Link from "next/link";
import { useMemo, useRef, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { formatCurrency, formatMetricCurrency } from "@/foundation/format/currency";
import { formatDateLong, formatDateSafe, formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Alert,
  AlertDescription,
  AlertTitle,
  Button,
  Card,
  CardContent,
  CardDescription,
  CardHeader,
  CardTitle,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  MetricCard,
  ResponsiveModal,
  SearchInput,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/foundation/ui";
import { downloadBlob } from "@/catalog/downloads";
import { printNode } from "@/catalog/printing";
import { displayName, useAuth, useHasPermission, useStore, useUppercaseDisplay } from "@/identity";
import { getPaymentAccounts } from "@/pos/payment-methods";
import { PriceAdjustmentBadge } from "@/pos/price-adjustment";
import { PRINT_FAILED_MESSAGE } from "@/pos/use-print-receipt";
import { getDailyCloseData, getSaleById, type DailyCloseData, type DailyCloseReturn, type DailyCloseSale } from "@/pos/sale-reads";
import { TransactionDetailsDialog, type DetailSale } from "@/pos/transaction-details-dialog";
import { handleDownloadBackup, handleSync } from "@/settings/data-actions";
import { CloudLinkDialog } from "@/sync/account";
import { getCashExpensesForDate, getExpensesAttributableToDate } from "../expense-spread";
import { DailyClosePdf, dailyClosePdfName } from "../pdf";
import { dailyCloseCsv, dailyCloseCsvName } from "./daily-close-csv";
import {
  aggregateDailyClose,
  buildNetCashBreakdown,
  buildProfitAfterExpensesBreakdown,
  buildProfitBreakdown,
  DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL,
  DAILY_CLOSE_PROFIT_LABEL,
  topProducts,
  type Breakdown,
} from "./daily-close-figures";

const EMPTY_DAY: DailyCloseData = { salesToday: [], itemsToday: [], returnsToday: [], returnItemsToday: [] };

type BreakdownKind = "netCash" | "profit" | "profitAfter";
const BREAKDOWN_TEXTS: Record<BreakdownKind, { title: string; description: string; totalLabel: string; footnote: string }> = {
  netCash: {
    title: "Net Cash Expected",
    description: "The cash that should be in the drawer from today's trading.",
    totalLabel: "Net cash expected",
    footnote: "Card, transfer and credit sales never reach the drawer, so they are left out. Cash sales include the cash part of split payments.",
  },
  profit: {
    title: DAILY_CLOSE_PROFIT_LABEL,
    description: "What today's sales earned after the cost of the goods sold.",
    totalLabel: DAILY_CLOSE_PROFIT_LABEL,
    footnote:
      "Expenses such as rent, salaries or power are not deducted from this figure; see Profit after expenses (Est.) for that. Cost uses the cost price recorded on each sale line.",
  },
  profitAfter: {
    title: DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL,
    description: "Profit before expenses, minus the expenses that belong to this day.",
    totalLabel: DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL,
    footnote:
      "Every expense dated this day counts in full, however it was paid, unless it is spread. An expense spread over several months (such as rent paid for a quarter) counts only one day's share of its monthly amount, on every day of the months it covers. The Expenses link lists expenses dated this day, so a spread expense entered on another date is not in that list, and one dated this day appears there at its full amount.",
  },
};

const SALE_METHODS = [
  { value: "all", label: "All Methods" },
  { value: "cash", label: "Cash" },
  { value: "card", label: "POS / Card" },
  { value: "transfer", label: "Transfer" },
  { value: "credit", label: "Credit" },
  { value: "mixed", label: "Mixed" },
];

/** A signed amount with the true minus sign before a negative one. */
const signed = (amount: number, currency: string | null) => (amount < 0 ? `\u2212${formatCurrency(Math.abs(amount), currency)}` : formatCurrency(amount, currency));
const timeOf = (stamp: string | null | undefined) => formatDateSafe(stamp, "HH:mm", "--:--");
const profitTint = (amount: number) => (amount >= 0 ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400");

export function DailyCloseTab({ reportDate }: { reportDate: string }) {
  const { user, isCloudLinked } = useAuth();
  const { storeProfile, activeStoreId, refetch: refreshStore } = useStore();
  const [linking, setLinking] = useState(false);
  const syncContext = { isCloudLinked, refreshStore, askToLink: () => setLinking(true) };
  const uppercase = useUppercaseDisplay();
  const currency = typeof storeProfile?.currency === "string" ? storeProfile.currency : null;
  const showsProfit = user?.role !== "sales_staff";
  const runsClose = useHasPermission("run_daily_close");

  const day = useQuery({ ...queryKeys.dailyClose.data(reportDate), queryFn: () => getDailyCloseData(reportDate) });
  const cashExpenses = useQuery({ ...queryKeys.dailyClose.cashExpenses(reportDate), queryFn: () => getCashExpensesForDate(reportDate) });
  const dayExpenses = useQuery({ ...queryKeys.dailyClose.dayExpenses(reportDate), queryFn: () => getExpensesAttributableToDate(reportDate), enabled: showsProfit });
  const accounts = useQuery({ ...queryKeys.paymentAccounts.all(activeStoreId), queryFn: () => getPaymentAccounts(activeStoreId) });

  const data = day.data ?? EMPTY_DAY;
  const figures = useMemo(() => {
    const names = new Map((accounts.data ?? []).map((account) => [account.id, account.name]));
    const close = aggregateDailyClose(data, names);
    const netCash = buildNetCashBreakdown({
      cashSales: close.cashSales,
      cashRefunds: close.cashRefunds,
      cashExpenses: cashExpenses.data ?? 0,
      spotSourcingPayouts: close.spotSourcingPayouts,
      reportDate,
    });
    const profit = buildProfitBreakdown({ grossSales: close.grossSales, refunds: close.totals.refunds, tax: close.tax, costOfGoods: close.costOfGoods, resellerPayouts: close.resellerPayouts });
    const profitAfter = buildProfitAfterExpensesBreakdown({ profitBreakdown: profit, dayExpenses: dayExpenses.data ?? 0, reportDate });
    const top = topProducts(data.itemsToday).map((product) => ({ ...product, shownName: displayName(product.name, uppercase) }));
    return { close, netCash, profit, profitAfter, top };
  }, [data, accounts.data, cashExpenses.data, dayExpenses.data, reportDate, uppercase]);
  const { totals } = figures.close;

  const [salesFilter, setSalesFilter] = useState<string | null>(null);
  const [refundsOpen, setRefundsOpen] = useState(false);
  const [breakdown, setBreakdown] = useState<BreakdownKind | null>(null);
  const [detail, setDetail] = useState<DetailSale | null>(null);
  const longDate = formatDateLong(reportDate);
  const money = (amount: number) => formatMetricCurrency(amount, currency);

  const exportCsv = () => {
    const csv = dailyCloseCsv({
      totals,
      cashExpenses: cashExpenses.data ?? 0,
      netCash: figures.netCash.total,
      profits: showsProfit ? { before: figures.profit.total, after: figures.profitAfter.total } : null,
      topProducts: figures.top,
      generated: formatDateToDDMMYYYY(new Date()),
    });
    downloadBlob(new Blob([csv], { type: "text/csv;charset=utf-8;" }), dailyCloseCsvName());
  };
  const exportPdf = () => {
    const pdf = DailyClosePdf({
      storeName: typeof storeProfile?.name === "string" ? storeProfile.name : "",
      reportDate,
      currencyCode: currency,
      aggregatedTotals: totals,
      cashExpenses: cashExpenses.data ?? 0,
      netCashExpected: figures.netCash.total,
      totalProfit: figures.profit.total,
      profitAfterExpenses: figures.profitAfter.total,
      topSellingMeds: figures.top.map((product) => ({ ...product, name: product.shownName })),
      generatedAt: format(new Date(), "d MMM yyyy, h:mm a"),
      showProfit: showsProfit,
    });
    downloadBlob(pdf.output("blob"), dailyClosePdfName(reportDate));
  };
  const printable = useRef<HTMLDivElement>(null);
  const print = async () => {
    try {
      if (!printable.current) throw new Error("Nothing to print");
      await printNode(printable.current);
    } catch (failure) {
      console.error("Printing the daily close failed", failure);
      toast.error(PRINT_FAILED_MESSAGE);
    }
  };
  const openRefundedSale = async (refund: DailyCloseReturn) => {
    const sale = await getSaleById(refund.sale_id);
    if (sale) setDetail(sale as DetailSale);
  };

  return (
    <div className="grid gap-4" data-slot="daily-close">
      <Alert>
        <ReceiptIcon />
        <AlertTitle>Daily Close Ready</AlertTitle>
        <AlertDescription>This report aggregates all transactions made on {longDate}. Use this for end of day reconciliation.</AlertDescription>
      </Alert>
      <div className="flex flex-wrap justify-end gap-2">
        {runsClose ? (
          <Button type="button" variant="outline" onClick={() => void handleDownloadBackup()}>
            <DatabaseBackupIcon />
            Download Local Backup
          </Button>
        ) : null}
        {runsClose ? (
          <Button type="button" variant="outline" onClick={() => void handleSync(syncContext)}>
            <CloudUploadIcon />
            Cloud Sync Now
          </Button>
        ) : null}
        <Button type="button" variant="outline" onClick={print}>
          <PrinterIcon />
          Print
        </Button>
        <DropdownMenu>
          <DropdownMenuTrigger asChild>
            <Button type="button" variant="outline">
              <DownloadIcon />
              Export
            </Button>
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end">
            <DropdownMenuItem onSelect={exportCsv}>Export CSV</DropdownMenuItem>
            <DropdownMenuItem onSelect={exportPdf}>Export PDF</DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      </div>
      <div ref={printable} className="grid gap-4">

        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4" data-slot="daily-close-cards">
          <MetricCard title="Total Sales" value={money(totals.total)} icon={WalletIcon} iconColorClass="text-green-600" onClick={() => setSalesFilter("all")} />
          <MetricCard title="Cash Expected" value={money(totals.cash)} icon={BanknoteIcon} iconColorClass="text-blue-600" onClick={() => setSalesFilter("cash")} />
          <MetricCard title="Transfer / Mobile" value={money(totals.transfer)} icon={LandmarkIcon} iconColorClass="text-amber-600" onClick={() => setSalesFilter("transfer")} />
          <MetricCard title="Total Refunds" value={money(totals.refunds)} icon={Undo2Icon} iconColorClass="text-red-600" onClick={() => setRefundsOpen(true)} />
          <MetricCard
            title="Net Cash Expected"
            value={money(figures.netCash.total)}
            description={`Cash sales minus ${money(cashExpenses.data ?? 0)} paid out today`}
            icon={BanknoteIcon}
            onClick={() => setBreakdown("netCash")}
          />
          {showsProfit ? (
            <>
              <MetricCard
                title={DAILY_CLOSE_PROFIT_LABEL}
                value={money(figures.profit.total)}
                valueClassName={profitTint(figures.profit.total)}
                icon={TrendingUpIcon}
                onClick={() => setBreakdown("profit")}
              />
              <MetricCard
                title={DAILY_CLOSE_PROFIT_AFTER_EXPENSES_LABEL}
                value={money(figures.profitAfter.total)}
                valueClassName={profitTint(figures.profitAfter.total)}
                description="Spread expenses count one day's share"
                icon={TrendingUpIcon}
                onClick={() => setBreakdown("profitAfter")}
              />
            </>
          ) : null}
        </div>

        <div className="grid gap-4 lg:grid-cols-2">
          <Card data-slot="payment-breakdown">
            <CardHeader>
              <CardTitle>Payment Breakdown</CardTitle>
            </CardHeader>
            <CardContent>
              <dl className="grid gap-2 text-sm">
                <PaymentLine label="Cash" amount={totals.cash} currency={currency} />
                <PaymentLine label="Card / POS" amount={totals.card} currency={currency} />
                {[...totals.cardAccounts.values()].map((account) => (
                  <PaymentLine key={`card-${account.name}`} label={`↳ ${account.name}`} amount={account.total} currency={currency} indented />
                ))}
                <PaymentLine label="Transfer / Mobile" amount={totals.transfer} currency={currency} />
                {[...totals.transferAccounts.values()].map((account) => (
                  <PaymentLine key={`transfer-${account.name}`} label={`↳ ${account.name}`} amount={account.total} currency={currency} indented />
                ))}
                <PaymentLine label="Credit Sales" amount={totals.credit} currency={currency} />
                {totals.other !== 0 ? <PaymentLine label="Other (uncategorized)" amount={totals.other} currency={currency} /> : null}
              </dl>
            </CardContent>
          </Card>
          <Card data-slot="top-products">
            <CardHeader>
              <CardTitle>Highest Selling Products</CardTitle>
              <CardDescription>By quantity sold today</CardDescription>
            </CardHeader>
            <CardContent>
              {figures.top.length === 0 ? (
                <p className="py-4 text-center text-sm text-muted-foreground">No items sold today</p>
              ) : (
                <CompactTable headers={["Product"]} rightHeaders={["Qty Sold", "Revenue"]}>
                    {figures.top.map((product) => (
                      <tr key={product.shownName} className="border-t">
                        <td className="py-1.5">{product.shownName}</td>
                        <td className="py-1.5 text-right">{product.quantity}</td>
                        <td className="py-1.5 text-right">{formatCurrency(product.revenue, currency)}</td>
                      </tr>
                    ))}
                </CompactTable>
              )}
            </CardContent>
          </Card>
        </div>
      </div>

      <SalesDialog
        filter={salesFilter}
        onFilter={setSalesFilter}
        sales={data.salesToday}
        longDate={longDate}
        currency={currency}
        onOpenSale={(sale) => setDetail(sale as unknown as DetailSale)}
      />
      <RefundsDialog open={refundsOpen} onOpenChange={setRefundsOpen} refunds={data.returnsToday} longDate={longDate} currency={currency} onOpenRefund={openRefundedSale} />
      {breakdown ? (
        <BreakdownDialog
          kind={breakdown}
          breakdown={breakdown === "netCash" ? figures.netCash : breakdown === "profit" ? figures.profit : figures.profitAfter}
          currency={currency}
          onClose={() => setBreakdown(null)}
        />
      ) : null}
      <TransactionDetailsDialog sale={detail} onClose={() => setDetail(null)} />
      <CloudLinkDialog open={linking} onOpenChange={setLinking} onSuccess={() => void handleSync(syncContext, true)} />
    </div>
  );
}

/** A small table of a dialog or card: its headers, the amount columns on the right. */
function CompactTable({ headers, rightHeaders, children }: { headers: readonly string[]; rightHeaders: readonly string[]; children: ReactNode }) {
  return (
    <table className="w-full text-sm">
      <thead>
        <tr className="text-left text-muted-foreground">
          {headers.map((header) => (
            <th key={header} className="py-1 font-medium">
              {header}
            </th>
          ))}
          {rightHeaders.map((header) => (
            <th key={header} className="py-1 text-right font-medium">
              {header}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>{children}</tbody>
    </table>
  );
}

function PaymentLine({ label, amount, currency, indented = false }: { label: string; amount: number; currency: string | null; indented?: boolean }) {
  return (
    <div className={indented ? "flex justify-between gap-2 pl-4 text-muted-foreground" : "flex justify-between gap-2"} data-slot="payment-line">
      <dt>{label}</dt>
      <dd className="font-medium">{formatCurrency(amount, currency)}</dd>
    </div>
  );
}

function BreakdownDialog({ kind, breakdown, currency, onClose }: { kind: BreakdownKind; breakdown: Breakdown; currency: string | null; onClose: () => void }) {
  const texts = BREAKDOWN_TEXTS[kind];
  return (
    <ResponsiveModal open onOpenChange={(open) => !open && onClose()} title={texts.title} description={texts.description}>
      <div className="grid gap-3 p-1" data-slot="breakdown">
        <table className="w-full text-sm">
          <tbody>
            {breakdown.lines.map((line) => (
              <tr key={line.label} className="border-b">
                <td className="py-2">
                  {line.label}
                  {line.href ? (
                    <Link href={line.href} className="ml-2 text-xs text-primary underline underline-offset-2">
                      View in Expenses
                    </Link>
                  ) : null}
                </td>
                <td className="py-2 text-right tabular-nums">{signed(line.amount, currency)}</td>
              </tr>
            ))}
            <tr className="font-semibold">
              <td className="py-2">{texts.totalLabel}</td>
              <td className="py-2 text-right tabular-nums">{signed(breakdown.total, currency)}</td>
            </tr>
          </tbody>
        </table>
        <p className="text-xs text-muted-foreground">{texts.footnote}</p>
      </div>
    </ResponsiveModal>
  );
}

function SalesDialog({
  filter,
  onFilter,
  sales,
  longDate,
  currency,
  onOpenSale,
}: {
  filter: string | null;
  onFilter: (filter: string | null) => void;
  sales: readonly DailyCloseSale[];
  longDate: string;
  currency: string | null;
  onOpenSale: (sale: DailyCloseSale) => void;
}) {
  const [search, setSearch] = useState("");
  const method = filter ?? "all";
  const listed = useMemo(() => {
    const byMethod = method === "all" ? sales : sales.filter((sale) => String(sale.payment_method ?? "").toLowerCase() === method);
    return genericFuzzySearch(search, byMethod, ["transaction_number", "item_names"]).results;
  }, [sales, method, search]);
  return (
    <ResponsiveModal open={filter !== null} onOpenChange={(open) => !open && onFilter(null)} title={`Sales on ${longDate}`} bodyClassName="overflow-y-auto">
      <div className="grid gap-3 p-1" data-slot="day-sales">
        <div className="flex flex-col gap-2 sm:flex-row">
          <Select value={method} onValueChange={onFilter}>
            <SelectTrigger aria-label="Payment method" className="sm:w-44">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {SALE_METHODS.map((option) => (
                <SelectItem key={option.value} value={option.value}>
                  {option.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <SearchInput value={search} onChange={setSearch} placeholder="Search receipt or item..." />
        </div>
        {listed.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">No sales found</p>
        ) : (
          <CompactTable headers={["Time", "Receipt No", "Payment"]} rightHeaders={["Total"]}>
              {listed.map((sale) => (
                <tr key={sale.id} className="cursor-pointer border-t hover:bg-muted/50" onClick={() => onOpenSale(sale)} data-slot="day-sale">
                  <td className="py-1.5">{timeOf(sale.transaction_date)}</td>
                  <td className="py-1.5">
                    <button type="button" className="flex items-center gap-1 text-left underline-offset-2 hover:underline" onClick={() => onOpenSale(sale)}>
                      {sale.transaction_number}
                      <PriceAdjustmentBadge markup={sale.price_markup_total} cut={sale.price_cut_total} />
                    </button>
                  </td>
                  <td className="py-1.5 capitalize">{sale.payment_method}</td>
                  <td className="py-1.5 text-right">{formatCurrency(Number(sale.total_amount) || 0, currency)}</td>
                </tr>
              ))}
          </CompactTable>
        )}
      </div>
    </ResponsiveModal>
  );
}

function RefundsDialog({
  open,
  onOpenChange,
  refunds,
  longDate,
  currency,
  onOpenRefund,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  refunds: readonly DailyCloseReturn[];
  longDate: string;
  currency: string | null;
  onOpenRefund: (refund: DailyCloseReturn) => void;
}) {
  const [search, setSearch] = useState("");
  const listed = useMemo(() => genericFuzzySearch(search, refunds, ["transaction_number", "reason"]).results, [refunds, search]);
  return (
    <ResponsiveModal open={open} onOpenChange={onOpenChange} title={`Refunds on ${longDate}`} bodyClassName="overflow-y-auto">
      <div className="grid gap-3 p-1" data-slot="day-refunds">
        <SearchInput value={search} onChange={setSearch} placeholder="Search receipt or reason..." />
        {listed.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">No refunds found</p>
        ) : (
          <CompactTable headers={["Time", "Receipt No", "Reason"]} rightHeaders={["Amount Refunded"]}>
              {listed.map((refund) => (
                <tr key={refund.id} className="cursor-pointer border-t hover:bg-muted/50" onClick={() => onOpenRefund(refund)}>
                  <td className="py-1.5">{timeOf(refund.created_at)}</td>
                  <td className="py-1.5">
                    <button type="button" className="underline-offset-2 hover:underline" onClick={() => onOpenRefund(refund)}>
                      {refund.transaction_number}
                    </button>
                  </td>
                  <td className="py-1.5">{typeof refund.reason === "string" && refund.reason ? refund.reason : "—"}</td>
                  <td className="py-1.5 text-right">{formatCurrency(Number(refund.total_refunded) || 0, currency)}</td>
                </tr>
              ))}
          </CompactTable>
        )}
      </div>
    </ResponsiveModal>
  );
}
