import { Suspense } from "react";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { RequireRole } from "@/foundation/frame/require-role";
import { RequestedProductsTab } from "@/procurement/requested-products-tab";

export default function ProcurementRequestsPage() {
  return (
    <RequireRole>
      <Suspense fallback={<PageSkeleton layout="tabbed-table" />}>
        <div className="p-4">
          <RequestedProductsTab />
        </div>
      </Suspense>
    </RequireRole>
  );
}
