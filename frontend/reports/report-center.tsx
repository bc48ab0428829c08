"use client";

/**
 * The Report Center: the six report cards for the filters chosen above them (profit and loss only
 * for those who see financial reports, export and print only for those who may export), each
 * viewable in a dialog, and the files made lately in this browser.
 */
import { format, subDays } from "date-fns";
import { ClockIcon, EyeIcon, FileTextIcon } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { toast } from "sonner";
import { formatDateSafe } from "@/foundation/format/dates";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { Badge, Button, Card, CardContent, CardDescription, CardHeader, CardTitle, EmptyState } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import type { RecentDownload } from "./recent-downloads";
import { ReportActions, type ReportAction } from "./report-actions";
import { ReportFiltersBar, type ReportFilters } from "./report-filters-bar";
import { getReportNote, type ReportId } from "./report-registry";
import { ReportViewDialog } from "./report-view-dialog";
import { queryArgs } from "./report-view-rules";
import { useReportExport } from "./use-report-export";

interface ReportCard {
  id: ReportId;
  title: string;
  description: string;
  category: "Financial" | "Operations" | "CRM";
}

export const REPORT_CARDS: readonly ReportCard[] = [
  { id: "sales", title: "Detailed Sales Report", description: "Itemized list of all transactions with tax and discount breakdown.", category: "Financial" },
  { id: "stock_batches", title: "Inventory Valuation", description: "Current stock levels, cost value, and potential selling value.", category: "Operations" },
  { id: "profit-loss", title: "Profit & Loss Summary", description: "Comparative view of revenue vs expenses for the selected period.", category: "Financial" },
  { id: "customers", title: "Customer Loyalty Report", description: "Analysis of top customers, points balance, and outstanding balances.", category: "CRM" },
  { id: "expenses", title: "Expense Categories", description: "Breakdown of operating costs by category.", category: "Financial" },
  { id: "top_sellers", title: "Top Sellers", description: "Best-performing products by revenue for the selected period.", category: "Operations" },
];

const RECENT_SHOWN = 4;

function lastThirtyDays(): ReportFilters {
  const today = new Date();
  return { dateRange: { from: format(subDays(today, 30), "yyyy-MM-dd"), to: format(today, "yyyy-MM-dd") } };
}

export function ReportCenter() {
  const reports = useReportExport();
  const seesFinancial = useHasPermission("view_financial_reports");
  const canExport = useHasPermission("export_reports");
  const hydrated = useHydrated();
  const [filters, setFilters] = useState(lastThirtyDays);
  const [busy, setBusy] = useState<ReportId | null>(null);
  const [viewing, setViewing] = useState<ReportId | null>(null);
  const [recent, setRecent] = useState<RecentDownload[]>([]);
  const { getRecentDownloads } = reports;

  useEffect(() => {
    if (hydrated) setRecent(getRecentDownloads());
  }, [hydrated, getRecentDownloads]);

  const run = useCallback(
    async (action: ReportAction, id: ReportId, chosen: ReportFilters) => {
      const { from, to, sales } = queryArgs(id, chosen);
      setBusy(id);
      try {
        if (action === "csv") await reports.exportReportCsv(id, from, to, sales);
        else if (action === "pdf") await reports.downloadReportPdf(id, from, to, sales);
        else await reports.printReport(id, from, to, sales);
        if (action !== "print") toast.success("Export successful", { description: action === "csv" ? "Your CSV has been downloaded." : "Your PDF has been downloaded." });
      } catch (error) {
        console.error("Report export failed", error);
        toast.error("Export failed", { description: "Something went wrong generating the report." });
      } finally {
        setBusy(null);
        setRecent(getRecentDownloads());
      }
    },
    [reports, getRecentDownloads],
  );

  const cards = REPORT_CARDS.filter((card) => card.id !== "profit-loss" || seesFinancial);
  const viewed = cards.find((card) => card.id === viewing);
  return (
    <div className="grid gap-6" data-slot="report-center">
      <div className="grid gap-2">
        <ReportFiltersBar value={filters} onChange={setFilters} />
        <p className="text-sm text-muted-foreground">Reports will be generated for these filters</p>
      </div>
      <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
        {cards.map((card) => {
          const note = getReportNote(card.id, filters);
          return (
            <Card key={card.id} data-slot="report-card" data-report={card.id} aria-busy={busy === card.id}>
              <CardHeader className="gap-2">
                <div className="flex items-start justify-between gap-2">
                  <CardTitle className="flex items-center gap-2 text-base">
                    <FileTextIcon className="size-4 text-muted-foreground" aria-hidden />
                    <h2>{card.title}</h2>
                  </CardTitle>
                  <Badge variant="secondary">{card.category}</Badge>
                </div>
                <CardDescription>{card.description}</CardDescription>
              </CardHeader>
              <CardContent className="mt-auto grid gap-3">
                {note && (
                  <p className="rounded-md border-l-2 border-amber-500 bg-amber-50 p-2 text-xs text-amber-900 dark:bg-amber-950 dark:text-amber-100" data-slot="report-note">
                    {note}
                  </p>
                )}
                <div className="flex flex-wrap gap-2">
                  <Button type="button" size="sm" disabled={busy === card.id} onClick={() => setViewing(card.id)}>
                    <EyeIcon aria-hidden />
                    View
                  </Button>
                  {canExport && <ReportActions busy={busy === card.id} onAction={(action) => void run(action, card.id, filters)} />}
                </div>
              </CardContent>
            </Card>
          );
        })}
      </div>
      <RecentDownloads entries={recent} />
      <ReportViewDialog
        reportId={viewed?.id ?? null}
        title={viewed?.title ?? ""}
        filters={filters}
        canExport={canExport}
        busy={busy !== null && busy === viewing}
        onAction={(action, id, chosen) => void run(action, id, chosen)}
        onClose={() => setViewing(null)}
      />
    </div>
  );
}

function RecentDownloads({ entries }: { entries: readonly RecentDownload[] }) {
  return (
    <Card data-slot="recent-downloads">
      <CardHeader>
        <CardTitle className="flex items-center gap-2 text-base">
          <ClockIcon className="size-4 text-muted-foreground" aria-hidden />
          <h2>Recent Downloads</h2>
        </CardTitle>
        <CardDescription>Reports generated in this browser session</CardDescription>
      </CardHeader>
      <CardContent>
        {entries.length === 0 ? (
          <EmptyState title="No reports generated yet" description="Export a report to see it here." />
        ) : (
          <ul className="divide-y">
            {entries.slice(0, RECENT_SHOWN).map((entry) => (
              <li key={entry.id} data-slot="recent-download" className="flex flex-wrap items-center justify-between gap-2 py-2 text-sm">
                <div className="grid">
                  <span className="font-medium break-all">{entry.name}</span>
                  <span className="text-xs text-muted-foreground">
                    {entry.type} · {formatDateSafe(entry.generatedAt, "MMM d, yyyy 'at' h:mm a", "")}
                  </span>
                </div>
                <span className="text-xs text-muted-foreground">{entry.sizeLabel}</span>
              </li>
            ))}
          </ul>
        )}
      </CardContent>
    </Card>
  );
}
