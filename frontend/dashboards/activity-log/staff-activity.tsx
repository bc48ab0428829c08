"use client";

/** The Staff tab's "Activities": the audit trail of staff accounts, searched, filtered and paged. */
import { useQuery } from "@tanstack/react-query";
import { HistoryIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDateSafe, localDayBounds } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  DateRangePicker,
  EmptyState,
  FilterPill,
  SearchInput,
  Table,
  TableBody,
  TableCell,
  TableHead,
  TableHeader,
  TablePagination,
  TableRow,
  type DateRangeValue,
} from "@/foundation/ui";
import { STAFF_ROLES } from "@/identity";
import { getActivityLog, getDistinctActivityActions, getDistinctActivityUsers, type ActivityFilters } from "./activity-log-reads";
import { describeActionVerb, describeActivity } from "./activity-wording";

const TABLE = "users";
const PAGE_SIZE = 25;
const SEARCH_WINDOW = 2000;

export function StaffActivity() {
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState("");
  const [action, setAction] = useState("all");
  const [role, setRole] = useState("all");
  const [staff, setStaff] = useState("all");
  const [range, setRange] = useState<DateRangeValue>({});
  const resetting = <T,>(set: (value: T) => void) => (value: T) => {
    set(value);
    setPage(1);
  };
  const searching = search.trim() !== "";
  const filters: ActivityFilters = {
    tableName: TABLE,
    action: action === "all" ? undefined : action,
    role: role === "all" ? undefined : role,
    userId: staff === "all" ? undefined : staff,
    from: range.from ? localDayBounds(range.from).start : undefined,
    to: range.to ? localDayBounds(range.to).end : range.from ? localDayBounds(range.from).end : undefined,
    page: searching ? 1 : page,
    pageSize: searching ? SEARCH_WINDOW : PAGE_SIZE,
  };
  const list = useQuery({ ...queryKeys.activityLog.list(JSON.stringify(filters)), queryFn: () => getActivityLog(filters) });
  const actions = useQuery({ ...queryKeys.activityLog.actions(TABLE), queryFn: () => getDistinctActivityActions(TABLE) });
  const users = useQuery({ ...queryKeys.activityLog.users(TABLE), queryFn: () => getDistinctActivityUsers(TABLE) });

  const { rows, total } = useMemo(() => {
    const fetched = list.data?.rows ?? [];
    if (!searching) return { rows: fetched, total: list.data?.total ?? 0 };
    const found = genericFuzzySearch(search, fetched, ["action", "user_name"]).results;
    return { rows: found.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE), total: found.length };
  }, [list.data, searching, search, page]);
  const filtered = searching || action !== "all" || role !== "all" || staff !== "all" || range.from !== undefined;
  const clear = () => {
    setSearch("");
    setAction("all");
    setRole("all");
    setStaff("all");
    setRange({});
    setPage(1);
  };

  return (
    <section aria-label="Staff activity" className="flex flex-col gap-4">
      <div className="flex flex-col gap-2 md:flex-row md:flex-wrap md:items-center">
        <SearchInput className="md:w-72" value={search} onChange={resetting(setSearch)} placeholder="Search by action or staff member" aria-label="Search by action or staff member" />
        <DateRangePicker value={range} onChange={resetting(setRange)} />
        <FilterPill
          label="Action"
          value={action}
          onValueChange={resetting(setAction)}
          options={[{ value: "all", label: "All Actions" }, ...(actions.data ?? []).map((value) => ({ value, label: describeActionVerb(value) }))]}
        />
        <FilterPill label="Role" value={role} onValueChange={resetting(setRole)} options={[{ value: "all", label: "All Roles" }, ...STAFF_ROLES]} />
        <FilterPill
          label="Staff"
          value={staff}
          onValueChange={resetting(setStaff)}
          options={[{ value: "all", label: "Everyone" }, ...(users.data ?? []).map((entry) => ({ value: entry.user_id, label: entry.user_name || "Unknown" }))]}
        />
      </div>
      {!list.isLoading && rows.length === 0 ? (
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
        totalPages={Math.max(1, Math.ceil(total / PAGE_SIZE))}
        totalItems={total}
        pageSize={PAGE_SIZE}
        onPageChange={setPage}
        onPageSizeChange={() => undefined}
        pageSizeOptions={[PAGE_SIZE]}
      />
    </section>
  );
}
