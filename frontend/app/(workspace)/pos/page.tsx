import { Suspense } from "react";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { POSSystem } from "@/pos/pos-system";

export default function PosPage() {
  return (
    <Suspense fallback={<PageSkeleton layout="pos" />}>
      <POSSystem />
    </Suspense>
  );
}
