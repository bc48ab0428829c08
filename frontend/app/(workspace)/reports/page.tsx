import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function ReportsPage() {
  return <PageSkeleton layout="cards" />;
}
