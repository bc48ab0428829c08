"use client";

/**
 * Reports as rows, files and print jobs for every screen that exports one: the rows in the store's
 * name case, the CSV and PDF saved as downloads and remembered in the recent downloads, and the PDF
 * opened for printing. Bounds are instants from `toQueryRange`.
 */
import { useCallback, useMemo } from "react";
import { downloadBlob, openBlobForPrint } from "@/catalog/downloads";
import { useStore, useUppercaseDisplay } from "@/identity";
import { generateReportPdfBlob } from "./pdf";
import { getRecentDownloads, recordRecentDownload } from "./recent-downloads";
import { buildReportCsv, buildReportPdfInput, getReportRows, reportFileName } from "./report-export";
import type { SalesFilters } from "./report-queries";
import { getReportDefinition, reportList, type ReportId } from "./report-registry";

export const REPORT_CSV_TYPE = "text/csv;charset=utf-8;";

export function useReportExport() {
  const uppercase = useUppercaseDisplay();
  const storeName = useStore().storeProfile?.name;

  const getRows = useCallback((id: ReportId, from?: string, to?: string, filters: SalesFilters = {}) => getReportRows(id, from, to, filters, uppercase), [uppercase]);

  const renderPdf = useCallback(
    async (id: ReportId, from?: string, to?: string, filters: SalesFilters = {}, signal?: AbortSignal) => {
      const rows = await getRows(id, from, to, filters);
      return generateReportPdfBlob(buildReportPdfInput(id, rows, { from, to }, filters, storeName), signal);
    },
    [getRows, storeName],
  );

  return useMemo(
    () => ({
      getRows,
      reportList,
      getRecentDownloads,
      async exportReportCsv(id: ReportId, from?: string, to?: string, filters: SalesFilters = {}) {
        const csv = buildReportCsv(id, await getRows(id, from, to, filters), filters);
        const name = reportFileName(id, "csv");
        recordRecentDownload(name, getReportDefinition(id).label, downloadBlob(new Blob([csv], { type: REPORT_CSV_TYPE }), name));
      },
      async downloadReportPdf(id: ReportId, from?: string, to?: string, filters: SalesFilters = {}, signal?: AbortSignal) {
        const pdf = await renderPdf(id, from, to, filters, signal);
        const name = reportFileName(id, "pdf");
        recordRecentDownload(name, getReportDefinition(id).label, downloadBlob(pdf, name));
      },
      async printReport(id: ReportId, from?: string, to?: string, filters: SalesFilters = {}, signal?: AbortSignal) {
        openBlobForPrint(await renderPdf(id, from, to, filters, signal));
      },
    }),
    [getRows, renderPdf],
  );
}
