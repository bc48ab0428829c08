import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function PrescriptionsPage() {
  return <PageSkeleton layout="table" />;
}
