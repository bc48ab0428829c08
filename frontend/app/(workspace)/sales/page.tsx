import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function SalesHistoryPage() {
  return <PageSkeleton layout="table" />;
}
