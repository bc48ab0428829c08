import { ActivityLogPage } from "@/dashboards/activity-log/activity-log-page";

export default function ActivityLog() {
  return <ActivityLogPage />;
}
