import { HomeDashboard } from "@/dashboards/home-dashboard";

export default function DashboardPage() {
  return <HomeDashboard />;
}
