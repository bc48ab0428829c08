"use client";

/**
 * The filters the activity lists share: search, date range, action, role and staff member, the
 * queries they drive, and the bar that sets them. Without search text a page is read from the
 * database; with it, the first 2000 matching rows are searched in memory and paged there.
 */
import { useQuery } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { localDayBounds } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import { DateRangePicker, FilterPill, SearchInput, type DateRangeValue } from "@/foundation/ui";
import { STAFF_ROLES } from "@/identity";
import { getActivityLog, getDistinctActivityActions, getDistinctActivityUsers, type ActivityFilters, type AuditRow } from "./activity-log-reads";
import { describeActionVerb } from "./activity-wording";

const SEARCH_WINDOW = 2000;

export interface ActivityFilterOptions {
  /** Only rows of this table. */
  tableName?: string;
  /** Set for a user who may see only their own rows: the role and staff filters then do nothing. */
  ownUserId?: string | null;
  pageSize: number;
  sort?: { key: string; direction: "asc" | "desc" };
  searchFields: readonly (keyof AuditRow)[];
  enabled?: boolean;
}

export function useActivityFilters({ tableName, ownUserId, pageSize, sort, searchFields, enabled = true }: ActivityFilterOptions) {
  const [page, setPage] = useState(1);
  const [search, setSearch] = useState("");
  const [action, setAction] = useState("all");
  const [role, setRole] = useState("all");
  const [staff, setStaff] = useState("all");
  const [range, setRange] = useState<DateRangeValue>({});
  const seesAll = ownUserId === undefined || ownUserId === null;

  // Every change of what is listed starts again at page 1.
  const resetting =
    <T,>(set: (value: T) => void) =>
    (value: T) => {
      set(value);
      setPage(1);
    };

  const searching = search.trim() !== "";
  const filters: ActivityFilters = {
    tableName,
    action: action === "all" ? undefined : action,
    userId: seesAll ? (staff === "all" ? undefined : staff) : (ownUserId ?? ""),
    role: seesAll && role !== "all" ? role : undefined,
    from: range.from ? localDayBounds(range.from).start : undefined,
    to: range.to ? localDayBounds(range.to).end : range.from ? localDayBounds(range.from).end : undefined,
    sortKey: sort?.key,
    sortDirection: sort?.direction,
    page: searching ? 1 : page,
    pageSize: searching ? SEARCH_WINDOW : pageSize,
  };
  const scope = tableName ?? ownUserId ?? null;
  const list = useQuery({ ...queryKeys.activityLog.list(JSON.stringify(filters)), queryFn: () => getActivityLog(filters), enabled });
  const actions = useQuery({ ...queryKeys.activityLog.actions(scope), queryFn: () => getDistinctActivityActions(tableName), enabled });
  const users = useQuery({ ...queryKeys.activityLog.users(scope), queryFn: () => getDistinctActivityUsers(tableName), enabled: enabled && seesAll });

  const { rows, total } = useMemo(() => {
    const fetched = list.data?.rows ?? [];
    if (!searching) return { rows: fetched, total: list.data?.total ?? 0 };
    const found = genericFuzzySearch(search, fetched, searchFields).results;
    return { rows: found.slice((page - 1) * pageSize, page * pageSize), total: found.length };
  }, [list.data, searching, search, page, pageSize, searchFields]);

  const clear = () => {
    setSearch("");
    setAction("all");
    setRole("all");
    setStaff("all");
    setRange({});
    setPage(1);
  };

  return {
    page,
    setPage,
    resetting,
    rows,
    total,
    totalPages: Math.max(1, Math.ceil(total / pageSize)),
    loading: list.isLoading,
    filtered: searching || action !== "all" || role !== "all" || staff !== "all" || range.from !== undefined,
    clear,
    bar: { search, setSearch, action, setAction, role, setRole, staff, setStaff, range, setRange, actions: actions.data ?? [], users: users.data ?? [], seesAll, resetting },
  };
}

export type ActivityFilterBarState = ReturnType<typeof useActivityFilters>["bar"];

export function ActivityFilterBar({ state, searchPlaceholder, searchLabel, searchClassName }: { state: ActivityFilterBarState; searchPlaceholder: string; searchLabel: string; searchClassName?: string }) {
  const { resetting } = state;
  return (
    <div className="flex flex-col gap-2 md:flex-row md:flex-wrap md:items-center">
      <SearchInput className={searchClassName} value={state.search} onChange={resetting(state.setSearch)} placeholder={searchPlaceholder} aria-label={searchLabel} />
      <DateRangePicker value={state.range} onChange={resetting(state.setRange)} />
      <FilterPill
        label="Action"
        value={state.action}
        onValueChange={resetting(state.setAction)}
        options={[{ value: "all", label: "All Actions" }, ...state.actions.map((value) => ({ value, label: describeActionVerb(value) }))]}
      />
      {state.seesAll ? (
        <>
          <FilterPill label="Role" value={state.role} onValueChange={resetting(state.setRole)} options={[{ value: "all", label: "All Roles" }, ...STAFF_ROLES]} />
          <FilterPill
            label="Staff"
            value={state.staff}
            onValueChange={resetting(state.setStaff)}
            options={[{ value: "all", label: "Everyone" }, ...state.users.map((entry) => ({ value: entry.user_id, label: entry.user_name || "Unknown" }))]}
          />
        </>
      ) : null}
    </div>
  );
}
