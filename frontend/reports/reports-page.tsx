"use client";

/**
 * /reports: the Daily Close for the day chosen beside the tab. Everyone who reaches the page gets
 * it; the other report tabs are for holders of `view_reports`.
 */
import { useSearchParams } from "next/navigation";
import { useState } from "react";
import { getLocalTodayDate } from "@/foundation/format/dates";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { DatePickerInput, Label } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { DailyCloseTab } from "./daily-close/daily-close-tab";

export function ReportsPage() {
  const params = useSearchParams();
  const seesReports = useHasPermission("view_reports");
  const [reportDate, setReportDate] = useState(getLocalTodayDate);
  // The field may be empty while a date is typed; the report stays on the last whole date.
  const [typedDate, setTypedDate] = useState(reportDate);
  const dailyClose = params.get("tab") === "daily_close" || !seesReports;
  if (!dailyClose) return <PageSkeleton layout="cards" />;

  return (
    <div className="grid gap-4 p-4 md:p-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="text-xl font-semibold">Daily Close</h1>
        <div className="flex items-center gap-2">
          <Label id="report-date-label">Date:</Label>
          <DatePickerInput
            aria-label="Report date"
            value={typedDate}
            onChange={(value) => {
              setTypedDate(value);
              if (value) setReportDate(value);
            }}
            disableFuture
            fromYear={new Date().getFullYear() - 5}
            toYear={new Date().getFullYear()}
          />
        </div>
      </div>
      <DailyCloseTab reportDate={reportDate} />
    </div>
  );
}
