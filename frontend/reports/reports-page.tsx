"use client";

/**
 * /reports: the Report Center and the analytics for holders of `view_reports`, and the Daily Close
 * (for the day chosen beside the tabs) for everyone who reaches the page.
 */
import dynamic from "next/dynamic";
import { useRouter, useSearchParams } from "next/navigation";
import { useState } from "react";
import { getLocalTodayDate } from "@/foundation/format/dates";
import { DatePickerInput, Label, ResponsiveTabLabel, Tabs, TabsContent, TabsList, TabsTrigger } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { DailyCloseTab } from "./daily-close/daily-close-tab";
import { ReportCenter } from "./report-center";
import { resolveReportsTab, type ReportsTab } from "./reports-tab";

// The analysis draws charts; its code is fetched the first time its tab opens.
const BusinessIntelligenceDashboard = dynamic(() => import("@/dashboards/analytics/business-intelligence-dashboard").then((module) => module.BusinessIntelligenceDashboard), {
  loading: () => <p className="text-sm text-muted-foreground">Loading...</p>,
});

export function ReportsPage() {
  const params = useSearchParams();
  const router = useRouter();
  const seesReports = useHasPermission("view_reports");
  const [reportDate, setReportDate] = useState(getLocalTodayDate);
  // The field may be empty while a date is typed; the report stays on the last whole date.
  const [typedDate, setTypedDate] = useState(reportDate);
  const tab = resolveReportsTab(params.get("tab"), seesReports);
  const choose = (next: string) => router.push(`/reports?tab=${next as ReportsTab}`, { scroll: false });

  return (
    <div className="grid gap-4 p-4 md:p-6">
      <h1 className="sr-only">Reports</h1>
      <Tabs value={tab} onValueChange={choose}>
        <div className="flex flex-wrap items-center justify-between gap-3">
          <TabsList aria-label="Report sections">
            {seesReports && (
              <>
                <TabsTrigger value="reports">
                  <ResponsiveTabLabel long="Operational Reports" short="Operational" />
                </TabsTrigger>
                <TabsTrigger value="analytics">
                  <ResponsiveTabLabel long="Analytics & Insights" short="Analytics" />
                </TabsTrigger>
              </>
            )}
            <TabsTrigger value="daily_close">Daily Close</TabsTrigger>
          </TabsList>
          {tab === "daily_close" && (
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
          )}
        </div>
        {seesReports && (
          <>
            <TabsContent value="reports" className="mt-4">
              <ReportCenter />
            </TabsContent>
            <TabsContent value="analytics" className="mt-4">
              {tab === "analytics" && <BusinessIntelligenceDashboard />}
            </TabsContent>
          </>
        )}
        <TabsContent value="daily_close" className="mt-4">
          <DailyCloseTab reportDate={reportDate} />
        </TabsContent>
      </Tabs>
    </div>
  );
}
