"use client";

/** The Staff tab's "Activities": the audit trail of staff accounts, searched, filtered and paged. */
import { HistoryIcon } from "lucide-react";
import { formatDateSafe } from "@/foundation/format/dates";
import { EmptyState, Table, TableBody, TableCell, TableHead, TableHeader, TablePagination, TableRow } from "@/foundation/ui";
import { describeActivity } from "./activity-wording";
import { ActivityFilterBar, useActivityFilters } from "./use-activity-filters";

const TABLE = "users";
const PAGE_SIZE = 25;
const SEARCH_FIELDS = ["action", "user_name"] as const;

export function StaffActivity() {
  const { page, setPage, rows, total, totalPages, loading, filtered, clear, bar } = useActivityFilters({ tableName: TABLE, pageSize: PAGE_SIZE, searchFields: SEARCH_FIELDS });
  return (
    <section aria-label="Staff activity" className="flex flex-col gap-4">
      <ActivityFilterBar state={bar} searchClassName="md:w-72" searchPlaceholder="Search by action or staff member" searchLabel="Search by action or staff member" />
      {!loading && rows.length === 0 ? (
        <EmptyState
          icon={HistoryIcon}
          title="No staff activity found"
          description={filtered ? "No activity matches the current filters." : undefined}
          action={filtered ? { label: "Clear filters", onClick: clear } : undefined}
        />
      ) : (
        <Table aria-label="Staff activity">
          <TableHeader>
            <TableRow>
              <TableHead>When</TableHead>
              <TableHead>Actor</TableHead>
              <TableHead>Action</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            {rows.map((row) => (
              <TableRow key={row.id}>
                <TableCell className="whitespace-nowrap">{formatDateSafe(row.created_at as string | null, "MMM d, yyyy h:mm a", "N/A")}</TableCell>
                <TableCell>{(row.user_name as string) || "System"}</TableCell>
                <TableCell>{describeActivity(row)}</TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
      <TablePagination
        page={page}
        totalPages={totalPages}
        totalItems={total}
        pageSize={PAGE_SIZE}
        onPageChange={setPage}
        onPageSizeChange={() => undefined}
        pageSizeOptions={[PAGE_SIZE]}
      />
    </section>
  );
}
