import { Suspense } from "react";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { RequireRole } from "@/foundation/frame/require-role";
import { ProcurementManagement } from "@/procurement/procurement-management";

export default function ProcurementRequestsPage() {
  return (
    <RequireRole>
      <Suspense fallback={<PageSkeleton layout="tabbed-table" />}>
        <ProcurementManagement initialTab="requests" />
      </Suspense>
    </RequireRole>
  );
}
