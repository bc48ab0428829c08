import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function CustomersPage() {
  return <PageSkeleton layout="table" />;
}
