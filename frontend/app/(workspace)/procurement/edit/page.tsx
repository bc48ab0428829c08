import { Suspense } from "react";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { RequireRole } from "@/foundation/frame/require-role";
import { PurchaseOrderEditor } from "@/procurement/editor/purchase-order-editor";

export default function EditPurchaseOrderPage() {
  return (
    <RequireRole permission="manage_purchase_orders">
      <Suspense fallback={<PageSkeleton layout="form" />}>
        <PurchaseOrderEditor mode="edit" />
      </Suspense>
    </RequireRole>
  );
}
