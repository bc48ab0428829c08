"use client";

import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { cn } from "@/foundation/format/cn";
import { formatCurrency } from "@/foundation/format/currency";
import { Card, CardContent, CardDescription, CardHeader, CardTitle, EmptyState, SortableHeaderCell, TableCell, TableRow, useSortableData, VirtualTable } from "@/foundation/ui";
import { productMargin, shares } from "./bi-figures";
import type { BIMetrics, ProductPerformanceRow } from "./bi-metrics";
import { thousandsTick } from "./chart-axis";
import type { ChartMonth } from "./monthly-sales";

export const CATEGORY_COLOURS = ["#0ea5e9", "#10b981", "#f59e0b", "#ef4444", "#8b5cf6"];
export const REVENUE_COLOUR = "#2054E0";
const NO_SALES = { title: "No sales data", description: "No sales data available for the selected filters." };

type ProductRow = ProductPerformanceRow & { margin: number };
type ProductKey = "name" | "category" | "revenue" | "units" | "margin";
const PRODUCT_SORT: Record<ProductKey, (row: ProductRow) => unknown> = {
  name: (row) => row.name.toLowerCase(),
  category: (row) => row.category.toLowerCase(),
  revenue: (row) => row.revenue,
  units: (row) => row.units,
  margin: (row) => row.margin,
};
const PRODUCT_COLUMNS: readonly [ProductKey, string][] = [
  ["name", "Product"],
  ["category", "Category"],
  ["revenue", "Revenue"],
  ["units", "Units"],
  ["margin", "Margin"],
];

function ProductPerformance({ rows, currency }: { rows: readonly ProductPerformanceRow[]; currency: string | null }) {
  const withMargin = rows.map((row) => ({ ...row, margin: productMargin(row.revenue, row.cost) }));
  const { sortedRows, sortKey, sortDirection, requestSort } = useSortableData(withMargin, PRODUCT_SORT);
  if (rows.length === 0) return <EmptyState {...NO_SALES} />;
  return (
    <VirtualTable
      aria-label="Product performance"
      rows={sortedRows}
      rowHeight={41}
      overscan={10}
      columnCount={PRODUCT_COLUMNS.length}
      className="max-h-[420px]"
      header={
        <TableRow>
          {PRODUCT_COLUMNS.map(([key, label]) => (
            <SortableHeaderCell key={key} label={label} active={sortKey === key} direction={sortDirection} onClick={() => requestSort(key)} />
          ))}
        </TableRow>
      }
      renderRow={(row) => (
        <TableRow key={row.id} style={{ height: 41 }}>
          <TableCell className="font-medium">{row.name}</TableCell>
          <TableCell>{row.category}</TableCell>
          <TableCell>{formatCurrency(row.revenue, currency)}</TableCell>
          <TableCell>{row.units.toLocaleString()}</TableCell>
          <TableCell className={cn(row.margin >= 0 ? "text-green-700 dark:text-green-400" : "text-red-700 dark:text-red-400")}>{row.margin.toFixed(0)}%</TableCell>
        </TableRow>
      )}
    />
  );
}

export function SalesTab({ metrics, months, currency }: { metrics: BIMetrics; months: readonly ChartMonth[]; currency: string | null }) {
  const categories = shares(metrics.categoryDistribution);
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Revenue Trend</CardTitle>
          <CardDescription>Monthly revenue analysis</CardDescription>
        </CardHeader>
        <CardContent>
          <figure aria-label="Revenue Trend" className="h-72" data-slot="revenue-trend">
            <ResponsiveContainer width="100%" height="100%">
              <BarChart data={[...months]}>
                <CartesianGrid strokeDasharray="3 3" vertical={false} />
                <XAxis dataKey="month" tickLine={false} />
                <YAxis tickFormatter={(value: number) => thousandsTick(value, currency)} width={64} />
                <Tooltip formatter={(value) => formatCurrency(Number(value), currency)} />
                <Bar isAnimationActive={false} dataKey="revenue" name="Revenue" fill={REVENUE_COLOUR} radius={[4, 4, 0, 0]} />
              </BarChart>
            </ResponsiveContainer>
          </figure>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Sales by Category</CardTitle>
          <CardDescription>Revenue distribution across product categories</CardDescription>
        </CardHeader>
        <CardContent>
          {categories.length === 0 ? (
            <EmptyState {...NO_SALES} />
          ) : (
            <ul className="flex flex-col gap-3" data-slot="category-shares">
              {categories.map((category, index) => (
                <li key={category.name} className="flex flex-col gap-1">
                  <div className="flex justify-between text-sm">
                    <span>{category.name}</span>
                    <span className="font-medium">{category.share}%</span>
                  </div>
                  <div className="h-2 rounded-full bg-muted">
                    <div className="h-2 rounded-full" style={{ width: `${category.share}%`, backgroundColor: CATEGORY_COLOURS[index % CATEGORY_COLOURS.length] }} />
                  </div>
                </li>
              ))}
            </ul>
          )}
        </CardContent>
      </Card>
      <Card className="lg:col-span-2">
        <CardHeader>
          <CardTitle>Product Performance</CardTitle>
          <CardDescription>Every product sold this period - click a column to sort</CardDescription>
        </CardHeader>
        <CardContent>
          <ProductPerformance rows={metrics.productPerformance} currency={currency} />
        </CardContent>
      </Card>
    </div>
  );
}
