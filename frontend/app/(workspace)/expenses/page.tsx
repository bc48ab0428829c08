import { Suspense } from "react";
import { RequireRole } from "@/foundation/frame/require-role";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { ExpenseManagement } from "@/reports/expenses/expense-management";

export default function ExpensesPage() {
  return (
    <RequireRole allowSalesStaff>
      <Suspense fallback={<PageSkeleton layout="table" />}>
        <ExpenseManagement />
      </Suspense>
    </RequireRole>
  );
}
