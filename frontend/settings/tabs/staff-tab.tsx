"use client";

/** The "Staff" tab with its "Activities" sub-tab from the activity log. */
import { StaffActivity } from "@/dashboards/activity-log/staff-activity";
import { StaffTab as StaffAccounts } from "@/identity/staff/staff-tab";

export function StaffTab() {
  return <StaffAccounts activity={<StaffActivity />} />;
}
