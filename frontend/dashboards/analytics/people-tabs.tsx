"use client";

/** The customers and staff tabs of the analysis: who buys, when, and who rings it up. */
import { TrendingDownIcon, TrendingUpIcon } from "lucide-react";
import { formatCurrency } from "@/foundation/format/currency";
import { EmptyState, MetricCard, SortableHeaderCell, Table, TableBody, TableCell, TableHead, TableHeader, TableRow, useSortableData } from "@/foundation/ui";
import type { BIFigures } from "./bi-figures";
import type { CashierPerformanceRow } from "./bi-metrics";
import type { PatternRow } from "./purchase-patterns";

const signed = (change: number) => `${change >= 0 ? "+" : ""}${change}%`;
const trend = (rising: boolean) => (rising ? { icon: TrendingUpIcon, iconColorClass: "text-green-600" } : { icon: TrendingDownIcon, iconColorClass: "text-red-600" });

export function CustomersTab({ figures, patterns, currency }: { figures: BIFigures; patterns: readonly PatternRow[] | undefined; currency: string | null }) {
  const memberShare = figures.loyaltyMembers > 0 ? `${Math.round((figures.loyaltyMembers / Math.max(figures.customers, 1)) * 100)}% of total` : "0%";
  const healthy = figures.repeatRate >= 50;
  return (
    <div className="flex flex-col gap-4">
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <MetricCard title="Total Customers" value={figures.customers.toLocaleString()} description={`${signed(figures.customerChange)} vs last period`} {...trend(figures.customerChange >= 0)} />
        <MetricCard title="Loyalty Members" value={figures.loyaltyMembers.toLocaleString()} description={memberShare} />
        <MetricCard
          title="Avg. Transaction"
          value={formatCurrency(Math.floor(figures.averageTransaction), currency)}
          description={`${signed(figures.averageTransactionChange)} vs last period`}
          {...trend(figures.averageTransactionChange >= 0)}
        />
        <MetricCard title="Repeat Purchase Rate" value={`${figures.repeatRate}%`} description={healthy ? "Healthy" : "Needs attention"} {...trend(healthy)} />
      </div>
      <section className="flex flex-col gap-2" aria-labelledby="purchase-patterns-title">
        <h3 id="purchase-patterns-title" className="font-semibold">
          Customer Purchase Patterns
        </h3>
        <p className="text-sm text-muted-foreground">Peak hours and transaction frequency based on real sales data</p>
        {patterns && patterns.length === 0 ? (
          <EmptyState title="No transaction data available" description="Sales will appear here once transactions are recorded for the selected filters." />
        ) : (
          <Table aria-label="Customer purchase patterns">
            <TableHeader>
              <TableRow>
                <TableHead>Time Period</TableHead>
                <TableHead>Transactions</TableHead>
                <TableHead>Avg. Value</TableHead>
                <TableHead>Top Category</TableHead>
              </TableRow>
            </TableHeader>
            <TableBody>
              {(patterns ?? []).map((row) => (
                <TableRow key={row.period}>
                  <TableCell className="font-medium">{row.period}</TableCell>
                  <TableCell>{row.transactions.toLocaleString()}</TableCell>
                  <TableCell>{formatCurrency(row.averageValue, currency)}</TableCell>
                  <TableCell>{row.topCategory}</TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
        )}
      </section>
    </div>
  );
}

type CashierRow = CashierPerformanceRow & { average: number };
type CashierKey = "name" | "transactionCount" | "totalSales" | "average";
const CASHIER_SORT: Record<CashierKey, (row: CashierRow) => unknown> = {
  name: (row) => (row.name || "Unknown").toLowerCase(),
  transactionCount: (row) => row.transactionCount,
  totalSales: (row) => row.totalSales,
  average: (row) => row.average,
};
const CASHIER_COLUMNS: readonly [CashierKey, string][] = [
  ["name", "Cashier"],
  ["transactionCount", "Transactions"],
  ["totalSales", "Total Sales"],
  ["average", "Avg Transaction"],
];

export function StaffTab({ cashiers, currency }: { cashiers: readonly CashierPerformanceRow[]; currency: string | null }) {
  const rows = cashiers.map((row) => ({ ...row, average: row.transactionCount > 0 ? row.totalSales / row.transactionCount : 0 }));
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(rows, CASHIER_SORT);
  return (
    <section className="flex flex-col gap-2" aria-labelledby="staff-performance-title">
      <h3 id="staff-performance-title" className="font-semibold">
        Staff Performance
      </h3>
      <p className="text-sm text-muted-foreground">Sales rung up per cashier for the selected time range</p>
      {rows.length === 0 ? (
        <EmptyState title="No transactions for these filters" description="Sales will appear here once a cashier rings up a transaction matching the selected filters." />
      ) : (
        <Table aria-label="Staff performance">
          <TableHeader>
            <TableRow>
              {CASHIER_COLUMNS.map(([key, label]) => (
                <SortableHeaderCell key={key} label={label} active={sortKey === key} direction={sortDirection} onClick={() => requestSort(key)} />
              ))}
            </TableRow>
          </TableHeader>
          <TableBody>
            {sortedRows.map((row) => (
              <TableRow key={row.id ?? "unknown"}>
                <TableCell className="font-medium">{row.name || "Unknown"}</TableCell>
                <TableCell>{row.transactionCount.toLocaleString()}</TableCell>
                <TableCell>{formatCurrency(row.totalSales, currency)}</TableCell>
                <TableCell>{formatCurrency(row.average, currency)}</TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
    </section>
  );
}
