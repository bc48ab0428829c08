import { Suspense } from "react";
import { PrescriptionManagement } from "@/customers/prescriptions/prescription-management";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function PrescriptionsPage() {
  return (
    <Suspense fallback={<PageSkeleton layout="table" />}>
      <PrescriptionManagement />
    </Suspense>
  );
}
