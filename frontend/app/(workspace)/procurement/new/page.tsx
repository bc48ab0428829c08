import { RequireRole } from "@/foundation/frame/require-role";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function NewPurchaseOrderPage() {
  return (
    <RequireRole permission="manage_purchase_orders">
      <PageSkeleton layout="form" />
    </RequireRole>
  );
}
