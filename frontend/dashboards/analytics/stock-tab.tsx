"use client";

import { CheckCircle2Icon } from "lucide-react";
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { cn } from "@/foundation/format/cn";
import { formatCurrency } from "@/foundation/format/currency";
import { Badge, Card, CardContent, CardDescription, CardHeader, CardTitle, EmptyState } from "@/foundation/ui";
import { alertDetail, type AlertSeverity, type AnalyticsAlert } from "./bi-figures";
import { REVENUE_COLOUR } from "./sales-tab";

const SEVERITY_CLASS: Record<AlertSeverity, string> = {
  critical: "bg-red-700 text-white",
  high: "bg-orange-700 text-white",
  medium: "bg-muted text-foreground",
};

const shortName = (name: string) => (name.length > 10 ? `${name.slice(0, 10)}...` : name);

export function StockTab({ alerts, categories, currency }: { alerts: readonly AnalyticsAlert[]; categories: readonly { name: string; value: number }[]; currency: string | null }) {
  return (
    <div className="grid gap-4 lg:grid-cols-2">
      <Card>
        <CardHeader>
          <CardTitle>Critical Stock Batch Alerts</CardTitle>
          <CardDescription>Items requiring immediate restocking or checking</CardDescription>
        </CardHeader>
        <CardContent>
          {alerts.length === 0 ? (
            <EmptyState icon={CheckCircle2Icon} title="All clear!" description="No low stock or expiring items found." />
          ) : (
            <ul className="flex flex-col gap-2" data-slot="analytics-alerts">
              {alerts.map((alert, index) => (
                <li key={`${alert.issue}-${alert.product}-${index}`} className="flex items-center justify-between gap-3 rounded-md border p-3 text-sm">
                  <span>
                    <span className="font-medium">{alert.product}</span> {alert.issue}
                    {alertDetail(alert)}
                  </span>
                  <Badge className={cn("capitalize", SEVERITY_CLASS[alert.severity])}>{alert.severity}</Badge>
                </li>
              ))}
            </ul>
          )}
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>Sales by Category</CardTitle>
          <CardDescription>Distribution of sales across product categories</CardDescription>
        </CardHeader>
        <CardContent>
          {categories.length === 0 ? (
            <EmptyState title="No data yet" description="Record some sales to see the category breakdown." />
          ) : (
            <figure aria-label="Sales by Category" className="h-72">
              <ResponsiveContainer width="100%" height="100%">
                <BarChart data={categories.map((category) => ({ ...category, label: shortName(category.name) }))}>
                  <CartesianGrid strokeDasharray="3 3" vertical={false} />
                  <XAxis dataKey="label" tickLine={false} />
                  <YAxis width={64} />
                  <Tooltip formatter={(value) => formatCurrency(Number(value), currency)} />
                  <Bar isAnimationActive={false} dataKey="value" name="Sales" fill={REVENUE_COLOUR} radius={[4, 4, 0, 0]} />
                </BarChart>
              </ResponsiveContainer>
            </figure>
          )}
        </CardContent>
      </Card>
    </div>
  );
}
