import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function InspectPage() {
  return <PageSkeleton layout="dashboard" />;
}
