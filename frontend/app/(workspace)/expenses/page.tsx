import { RequireRole } from "@/foundation/frame/require-role";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function ExpensesPage() {
  return (
    <RequireRole allowSalesStaff>
      <PageSkeleton layout="table" />
    </RequireRole>
  );
}
