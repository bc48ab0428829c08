import { RequireRole } from "@/foundation/frame/require-role";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function ProcurementVendorsPage() {
  return (
    <RequireRole permission="view_suppliers">
      <PageSkeleton layout="tabbed-table" />
    </RequireRole>
  );
}
