"use client";

import type { ReactNode } from "react";
import { Area, CartesianGrid, Cell, ComposedChart, Line, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { cn } from "@/foundation/format/cn";
import { formatCurrency, formatMetricCurrency } from "@/foundation/format/currency";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui";
import type { BIFigures } from "./bi-figures";
import { thousandsTick } from "./chart-axis";
import type { ChartMonth } from "./monthly-sales";

const BURN_COLOURS = { cogs: "#0ea5e9", expenses: "#f59e0b", profit: "#10b981" };
const STOCK_LOSS_NOTE = "Cost of stock adjusted away as damaged or lost. Shown for visibility — not deducted above, since unsold stock never entered COGS.";

/** A whole-percent share of net sales; 0 when there are no net sales. */
const ofNetSales = (amount: number, netSales: number) => (netSales > 0 ? Math.round((amount / netSales) * 100) : 0);

function StatementLine({ label, amount, strong, note }: { label: string; amount: string; strong?: boolean; note?: ReactNode }) {
  return (
    <div className={cn("flex items-start justify-between gap-4 py-2", strong ? "border-t font-semibold" : "text-muted-foreground")}>
      <div className="flex flex-col">
        <span className="whitespace-pre">{label}</span>
        {note ? <span className="text-xs">{note}</span> : null}
      </div>
      <span className="tabular-nums">{amount}</span>
    </div>
  );
}

export function ProfitLossTab({ figures, months, currency }: { figures: BIFigures; months: readonly ChartMonth[]; currency: string | null }) {
  const money = (amount: number) => formatMetricCurrency(amount, currency);
  const deductions = Math.max(0, figures.grossSales - figures.netSales);
  const netMargin = figures.netSales > 0 ? Math.round((figures.netProfit / figures.netSales) * 100) : 0;
  const keptProfit = Math.max(0, figures.netProfit);
  const burn = [
    { name: "COGS", value: figures.costOfGoods, colour: BURN_COLOURS.cogs, legend: "Stock Batch Cost" },
    { name: "Expenses", value: figures.expenses, colour: BURN_COLOURS.expenses, legend: "Operating Exp." },
    { name: "Net Profit", value: keptProfit, colour: BURN_COLOURS.profit, legend: "NET PROFIT" },
  ];
  return (
    <div className="grid gap-4 lg:grid-cols-3">
      <Card className="lg:col-span-2">
        <CardHeader>
          <CardTitle>Financial Performance Statement</CardTitle>
          <CardDescription>Detailed breakdown of income and operational costs</CardDescription>
        </CardHeader>
        <CardContent data-slot="profit-loss-statement">
          <StatementLine label="Gross Sales" amount={money(figures.grossSales)} />
          <StatementLine label=" Discounts, Tax & Refunds" amount={`− ${money(deductions)}`} />
          <StatementLine label="NET SALES" amount={money(figures.netSales)} strong />
          <StatementLine label=" Cost of Goods Sold (COGS)" amount={`− ${money(figures.costOfGoods)}`} />
          <StatementLine label="GROSS PROFIT" amount={money(figures.grossProfit)} strong />
          <StatementLine label=" Total Operational Expenses" amount={`− ${money(figures.expenses)}`} />
          <StatementLine label=" Stock Loss (Damage/Write-offs)" amount={money(figures.stockLoss)} note={STOCK_LOSS_NOTE} />
          <div className="flex items-center justify-between gap-4 border-t py-3 text-lg font-bold">
            <span>Final Net Income (Take Home)</span>
            <span className="flex flex-col items-end">
              <span className="tabular-nums">{money(figures.netProfit)}</span>
              <span className="text-xs font-medium text-muted-foreground">Net Margin: {netMargin}%</span>
            </span>
          </div>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Burn Distribution</CardTitle>
        </CardHeader>
        <CardContent>
          <figure aria-label="Burn Distribution" className="h-48">
            <ResponsiveContainer width="100%" height="100%">
              <PieChart>
                <Pie isAnimationActive={false} data={burn} dataKey="value" nameKey="name" innerRadius="60%" outerRadius="90%">
                  {burn.map((slice) => (
                    <Cell key={slice.name} fill={slice.colour} />
                  ))}
                </Pie>
                <Tooltip formatter={(value) => formatCurrency(Number(value), currency)} />
              </PieChart>
            </ResponsiveContainer>
          </figure>
          <ul className="mt-3 flex flex-col gap-1 text-sm" data-slot="burn-legend">
            {burn.map((slice) => (
              <li key={slice.name} className="flex items-center justify-between gap-2">
                <span className="flex items-center gap-2">
                  <span aria-hidden className="size-2.5 rounded-full" style={{ backgroundColor: slice.colour }} />
                  {slice.legend}
                </span>
                <span className="font-medium">{ofNetSales(slice.value, figures.netSales)}%</span>
              </li>
            ))}
          </ul>
        </CardContent>
      </Card>
      <Card className="lg:col-span-3">
        <CardHeader>
          <CardTitle>Financial Health Over Time</CardTitle>
          <CardDescription>Revenue vs. net profit across recent months</CardDescription>
        </CardHeader>
        <CardContent>
          <figure aria-label="Financial Health Over Time" className="h-72">
            <ResponsiveContainer width="100%" height="100%">
              <ComposedChart data={[...months]}>
                <CartesianGrid strokeDasharray="3 3" vertical={false} />
                <XAxis dataKey="month" tickLine={false} />
                <YAxis tickFormatter={(value: number) => thousandsTick(value, currency, false)} width={72} />
                <Tooltip formatter={(value) => formatCurrency(Number(value), currency)} />
                <Area isAnimationActive={false} type="monotone" dataKey="profit" name="Net Profit" stroke={BURN_COLOURS.profit} fill={BURN_COLOURS.profit} fillOpacity={0.2} />
                <Line isAnimationActive={false} type="monotone" dataKey="expenses" name="Expenses" stroke={BURN_COLOURS.expenses} strokeDasharray="5 5" dot={false} />
              </ComposedChart>
            </ResponsiveContainer>
          </figure>
        </CardContent>
      </Card>
    </div>
  );
}
