import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function ActivityLogPage() {
  return <PageSkeleton layout="table" />;
}
