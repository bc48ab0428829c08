import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function DashboardPage() {
  return <PageSkeleton layout="dashboard" />;
}
