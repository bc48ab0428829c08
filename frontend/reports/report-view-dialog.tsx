"use client";

/**
 * One report's rows in a dialog: a search over the loaded rows, the report's own filters (which
 * reload it), column sorting, and for the sales report the sale behind a row. Export and print use
 * the dialog's filters, so the file holds the rows on screen.
 */
import { useQuery } from "@tanstack/react-query";
import { useEffect, useMemo, useState } from "react";
import { toast } from "sonner";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import { EmptyState, ResponsiveModal, SearchInput, SortableHeaderCell, TableCell, TableRow, VirtualTable, type SortDirection } from "@/foundation/ui";
import { useUppercaseDisplay } from "@/identity";
import { TransactionDetailsDialog, type DetailSale } from "@/pos/transaction-details-dialog";
import { ReportActions, type ReportAction } from "./report-actions";
import { ReportFiltersBar, type ReportFilters } from "./report-filters-bar";
import type { ReportRow } from "./report-queries";
import { getReportDrilldownColumn, getReportHeaders, reportSupportsDateRange, reportSupportsSalesFilters, type ReportId } from "./report-registry";
import { cellText, compareReportCells, countText, findReportSale, hintText, queryArgs } from "./report-view-rules";
import { useReportExport } from "./use-report-export";

export interface ReportViewDialogProps {
  reportId: ReportId | null;
  title: string;
  filters: ReportFilters;
  canExport: boolean;
  busy: boolean;
  onAction: (action: ReportAction, reportId: ReportId, filters: ReportFilters) => void;
  onClose: () => void;
}

export function ReportViewDialog({ reportId, ...rest }: ReportViewDialogProps) {
  if (!reportId) return null;
  return <OpenReportView key={reportId} reportId={reportId} {...rest} />;
}

function OpenReportView({ reportId, title, filters: startFilters, canExport, busy, onAction, onClose }: ReportViewDialogProps & { reportId: ReportId }) {
  const { getRows } = useReportExport();
  const uppercase = useUppercaseDisplay();
  const [filters, setFilters] = useState(startFilters);
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<{ column: string; direction: SortDirection } | null>(null);
  const [sale, setSale] = useState<DetailSale | null>(null);
  const headers = useMemo(() => getReportHeaders(reportId), [reportId]);
  const drilldown = getReportDrilldownColumn(reportId);
  const args = queryArgs(reportId, filters);

  const loaded = useQuery({
    ...queryKeys.reports.rows(reportId, args.from, args.to, args.sales.staffId, args.sales.paymentMethod, uppercase),
    queryFn: () => getRows(reportId, args.from, args.to, args.sales),
  });
  useEffect(() => {
    if (loaded.isError) toast.error("Couldn't load this report", { description: "Something went wrong reading the data." });
  }, [loaded.isError]);

  const rows = useMemo(() => {
    const found = genericFuzzySearch(search, (loaded.data ?? []) as ReportRow[], headers).results;
    if (!sort) return found;
    const sign = sort.direction === "asc" ? 1 : -1;
    return [...found].sort((a, b) => sign * compareReportCells(a[sort.column], b[sort.column]));
  }, [loaded.data, search, sort, headers]);

  const sortBy = (column: string) =>
    setSort((current) => (current?.column === column ? { column, direction: current.direction === "asc" ? "desc" : "asc" } : { column, direction: "asc" }));

  const openSale = async (row: ReportRow) => {
    if (!drilldown) return;
    const found = await findReportSale(cellText(row[drilldown]));
    if ("sale" in found) setSale(found.sale as unknown as DetailSale);
    else toast.error(found.title, { description: found.description });
  };

  const showsFilters = reportSupportsDateRange(reportId) || reportSupportsSalesFilters(reportId);
  return (
    <>
      <ResponsiveModal
        open
        onOpenChange={(open) => !open && onClose()}
        title={title}
        description={loaded.isSuccess ? countText(reportId, rows.length) : undefined}
        className="sm:max-w-6xl"
        bodyClassName="gap-3"
      >
        <div className="flex flex-col gap-2 lg:flex-row lg:items-center lg:justify-between">
          <SearchInput value={search} onChange={setSearch} placeholder="Search these rows..." aria-label="Search these rows" className="lg:max-w-xs" />
          {canExport && <ReportActions busy={busy} onAction={(action) => onAction(action, reportId, filters)} />}
        </div>
        {showsFilters && (
          <ReportFiltersBar
            value={filters}
            onChange={setFilters}
            showDateRange={reportSupportsDateRange(reportId)}
            showStaff={reportSupportsSalesFilters(reportId)}
            showPaymentMethod={reportSupportsSalesFilters(reportId)}
            compact
          />
        )}
        <p className="text-xs text-muted-foreground" data-slot="report-view-hint">
          {hintText(reportId)}
        </p>
        {loaded.isPending ? (
          <p className="py-8 text-center text-sm text-muted-foreground" role="status">
            Loading report...
          </p>
        ) : rows.length === 0 ? (
          <EmptyState title="Nothing to show" description="No rows matched the selected date range and filters." />
        ) : (
          <VirtualTable
            aria-label={title}
            rows={rows}
            rowHeight={37}
            overscan={12}
            columnCount={headers.length}
            header={
              <TableRow>
                {headers.map((header) => (
                  <SortableHeaderCell key={header} label={header} active={sort?.column === header} direction={sort?.direction ?? "asc"} onClick={() => sortBy(header)} className="whitespace-nowrap" />
                ))}
              </TableRow>
            }
            renderRow={(row, index) => (
              <TableRow key={index} data-slot="report-row" className={drilldown ? "cursor-pointer" : undefined} onClick={drilldown ? () => void openSale(row) : undefined}>
                {headers.map((header) => (
                  <TableCell key={header} className="whitespace-nowrap">
                    {header === drilldown ? (
                      <button type="button" className="font-medium underline-offset-2 hover:underline" onClick={(event) => (event.stopPropagation(), void openSale(row))}>
                        {cellText(row[header])}
                      </button>
                    ) : (
                      cellText(row[header])
                    )}
                  </TableCell>
                ))}
              </TableRow>
            )}
          />
        )}
      </ResponsiveModal>
      <TransactionDetailsDialog sale={sale} onClose={() => setSale(null)} />
    </>
  );
}
