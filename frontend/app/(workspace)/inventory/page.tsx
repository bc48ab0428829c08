import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function InventoryPage() {
  return <PageSkeleton layout="tabbed-table" />;
}
