import { RequireRole } from "@/foundation/frame/require-role";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function ProcurementRequestsPage() {
  return (
    <RequireRole>
      <PageSkeleton layout="tabbed-table" />
    </RequireRole>
  );
}
