/** Which tab of /reports a visit shows: the Daily Close for everyone, the report tabs with `view_reports`. */
export type ReportsTab = "reports" | "daily_close" | "analytics";

export function resolveReportsTab(asked: string | null, seesReports: boolean): ReportsTab {
  if (asked === "daily_close") return "daily_close";
  if (seesReports && (asked === "reports" || asked === "analytics")) return asked;
  return seesReports ? "reports" : "daily_close";
}
