"use client";

/**
 * "Fleet Overview": the cloud's figures across every store of the account, the store list, and the
 * owner's "Send Daily Summary". Every figure comes from the cloud; nothing is computed here.
 */
import { useQuery } from "@tanstack/react-query";
import { BoxIcon, MailIcon, StoreIcon, TrendingUpIcon, UsersIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { formatMetricCurrency } from "@/foundation/format/currency";
import { queryKeys } from "@/foundation/query/query-keys";
import { Badge } from "@/foundation/ui/badge";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
import { MetricCard } from "@/foundation/ui/metric-card";
import { Skeleton } from "@/foundation/ui/skeleton";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "@/foundation/ui/table";
import { apiClient } from "../api-client";
import type { FleetStats } from "../cloud-types";

function Figures({ stats }: { stats: FleetStats["stats"] }) {
  const badge = (text: string | undefined) => (text ? <Badge variant="secondary">{text}</Badge> : null);
  return (
    <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
      <MetricCard title="Total Fleet Sales" value={formatMetricCurrency(stats.total_sales.value)} description={badge(stats.total_sales.growth)} icon={TrendingUpIcon} />
      <MetricCard title="Active Stores" value={stats.stores_count} description={badge(stats.last_sync === "Never" ? "Offline" : "Online")} icon={StoreIcon} />
      <MetricCard title="Stock Value" value={formatMetricCurrency(stats.inventory_value.value)} description={badge("Live Stock")} icon={BoxIcon} />
      <MetricCard title="Fleet Customers" value={stats.customers.value} description={badge(stats.customers.growth)} icon={UsersIcon} />
    </div>
  );
}

function StoreTable({ stores }: { stores: FleetStats["stores"] }) {
  if (stores.length === 0) return <p className="text-sm text-muted-foreground">No stores to show yet.</p>;
  return (
    <Table>
      <TableHeader>
        <TableRow>
          <TableHead>Store</TableHead>
          <TableHead>Status</TableHead>
          <TableHead>Last Sync</TableHead>
          <TableHead className="text-right">Total Sales</TableHead>
        </TableRow>
      </TableHeader>
      <TableBody>
        {stores.map((store) => (
          <TableRow key={store.id}>
            <TableCell>
              <div className="font-medium">{store.name}</div>
              <div className="font-mono text-xs text-muted-foreground">{store.id}</div>
            </TableCell>
            <TableCell>
              <span className="inline-flex items-center gap-2">
                <span aria-hidden className={cn("size-2 rounded-full", store.status === "online" ? "bg-emerald-500" : "bg-muted-foreground/50")} />
                <span className="capitalize">{store.status || "unknown"}</span>
              </span>
            </TableCell>
            <TableCell>{store.lastSync || "—"}</TableCell>
            <TableCell className="text-right">{store.sales || "—"}</TableCell>
          </TableRow>
        ))}
      </TableBody>
    </Table>
  );
}

export function FleetOverview() {
  const fleetKey = queryKeys.fleet.stats();
  const fleet = useQuery({ queryKey: fleetKey.queryKey, meta: fleetKey.meta, queryFn: () => apiClient.getFleetStats() });
  const [sending, setSending] = useState(false);

  const sendSummary = async () => {
    setSending(true);
    try {
      const answer = await apiClient.sendEndOfDaySummary();
      toast.success(answer?.message || "Summary sent successfully!");
    } catch (error) {
      toast.error((error instanceof Error && error.message) || "Failed to send the summary");
    } finally {
      setSending(false);
    }
  };

  return (
    <Card>
      <CardHeader className="flex flex-wrap items-start justify-between gap-3">
        <div className="grid gap-1.5">
          <CardTitle>Fleet Overview</CardTitle>
          <CardDescription>A snapshot across every store on this account.</CardDescription>
        </div>
        <Button type="button" variant="outline" onClick={sendSummary} disabled={sending} aria-busy={sending}>
          <MailIcon aria-hidden />
          {sending ? "Sending..." : "Send Daily Summary"}
        </Button>
      </CardHeader>
      <CardContent className="grid gap-4">
        {fleet.isPending ? (
          <div className="grid gap-4" aria-busy="true" aria-label="Loading fleet overview">
            <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
              {[0, 1, 2, 3].map((box) => (
                <Skeleton key={box} className="h-24" />
              ))}
            </div>
            {[0, 1, 2].map((row) => (
              <Skeleton key={row} className="h-10" />
            ))}
          </div>
        ) : fleet.isError || !fleet.data?.stats ? (
          <p className="text-sm text-destructive">Failed to load fleet overview - check your connection.</p>
        ) : (
          <>
            <Figures stats={fleet.data.stats} />
            <StoreTable stores={fleet.data.stores ?? []} />
          </>
        )}
      </CardContent>
    </Card>
  );
}
