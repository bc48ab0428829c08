"use client";

import { AwardIcon, CoinsIcon, StarIcon, UsersIcon } from "lucide-react";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { cn } from "@/foundation/format/cn";
import { Card, CardContent, CardHeader, CardTitle, MetricCard } from "@/foundation/ui";
import { useCustomerRetentionMetrics } from "../use-customer-queries";
import { customerFigures, segmentColor, type CustomerView, type TierLine } from "./customer-view";

export function OverviewTab({ customers, tiers }: { customers: readonly CustomerView[]; tiers: readonly TierLine[] }) {
  const format = useFormatCurrency();
  const retention = useCustomerRetentionMetrics();
  const figures = customerFigures(customers, tiers);
  const metrics = retention.data ?? { retentionRate: 0, avgVisits: 0, avgTransactionValue: 0 };
  const shares = figures.segmentation.filter((share) => share.percentage > 0);

  return (
    <div className="grid gap-4">
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        <MetricCard title="Total Customers" value={figures.totalCustomers.toLocaleString()} description="in database" icon={UsersIcon} />
        <MetricCard title="Loyalty Members" value={figures.loyaltyMembers.toLocaleString()} description="with loyalty points" icon={AwardIcon} />
        <MetricCard title="Total Points" value={figures.totalPoints.toLocaleString()} description="accumulated" icon={CoinsIcon} />
        <MetricCard title="Avg Points / Member" value={figures.avgPoints.toLocaleString()} description="per customer" icon={StarIcon} />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <Card>
          <CardHeader>
            <CardTitle>
              <h2>Customer Segmentation</h2>
            </CardTitle>
          </CardHeader>
          <CardContent className="grid gap-3">
            <div className="flex h-3 w-full overflow-hidden rounded-full bg-muted" role="img" aria-label={figures.segmentation.map((s) => `${s.name} ${s.percentage}%`).join(", ")}>
              {shares.map((share) => (
                <span key={share.name} className={cn("h-full", segmentColor(share.name))} style={{ width: `${share.percentage}%` }} />
              ))}
            </div>
            <ul className="flex flex-wrap gap-x-4 gap-y-1 text-sm">
              {figures.segmentation.map((share) => (
                <li key={share.name} className="flex items-center gap-1.5">
                  <span aria-hidden className={cn("size-2.5 rounded-full", segmentColor(share.name))} />
                  {share.name} {share.percentage}%
                </li>
              ))}
            </ul>
          </CardContent>
        </Card>
        <Card>
          <CardHeader>
            <CardTitle>
              <h2>Engagement (Last 30 Days)</h2>
            </CardTitle>
          </CardHeader>
          <CardContent>
            <dl className="grid gap-2 text-sm">
              <div className="flex justify-between gap-2">
                <dt className="text-muted-foreground">Repeat Purchase Rate</dt>
                <dd className="font-medium">{metrics.retentionRate.toFixed(1)}%</dd>
              </div>
              <div className="flex justify-between gap-2">
                <dt className="text-muted-foreground">Avg Visits/Customer</dt>
                <dd className="font-medium">{metrics.avgVisits.toFixed(1)}</dd>
              </div>
              <div className="flex justify-between gap-2">
                <dt className="text-muted-foreground">Average Transaction Value</dt>
                <dd className="font-medium">{format(metrics.avgTransactionValue)}</dd>
              </div>
            </dl>
          </CardContent>
        </Card>
      </div>
    </div>
  );
}
