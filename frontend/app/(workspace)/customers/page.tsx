import { Suspense } from "react";
import { CustomerManagement } from "@/customers/management/customer-management";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function CustomersPage() {
  return (
    <Suspense fallback={<PageSkeleton layout="table" />}>
      <CustomerManagement />
    </Suspense>
  );
}
