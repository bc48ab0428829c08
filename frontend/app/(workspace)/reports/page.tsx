import { Suspense } from "react";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { ReportsPage } from "@/reports/reports-page";

export default function Reports() {
  return (
    <Suspense fallback={<PageSkeleton layout="cards" />}>
      <ReportsPage />
    </Suspense>
  );
}
