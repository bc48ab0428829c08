"use client";

/**
 * /activity-log: the audit trail as sentences with who and when, filtered, searched, sorted and
 * paged, one entry per operation, and a detail panel of what changed. Users without the log
 * permission see only their own rows.
 */
import { useQuery } from "@tanstack/react-query";
import { HistoryIcon, XIcon } from "lucide-react";
import { useMemo, useState, type KeyboardEvent } from "react";
import { formatDateSafe, localDayBounds } from "@/foundation/format/dates";
import { queryKeys } from "@/foundation/query/query-keys";
import { genericFuzzySearch } from "@/foundation/search";
import {
  Badge,
  Button,
  DateRangePicker,
  FilterPill,
  ResponsiveDetailPanel,
  SearchInput,
  SortableHeaderCell,
  Table,
  TableBody,
  TableCell,
  TableHeader,
  TableRow,
  TablePagination,
  useMediaQuery,
  type DateRangeValue,
} from "@/foundation/ui";
import { STAFF_ROLES, useAuth, useHasPermission } from "@/identity";
import { getActivityLog, getDistinctActivityActions, getDistinctActivityUsers, type ActivityFilters, type AuditRow } from "./activity-log-reads";
import { changedFields, describeActionVerb, describeActivity, groupActivity, type ActivityEntry } from "./activity-wording";

const SEARCH_WINDOW = 2000;
type SortKey = "created_at" | "action" | "user_name";
const COLUMNS: readonly { key: SortKey; label: string; className: string }[] = [
  { key: "action", label: "Activity", className: "min-w-[240px]" },
  { key: "user_name", label: "By", className: "w-[180px]" },
  { key: "created_at", label: "When", className: "w-[190px]" },
];

const whenText = (stamp: string | null) => (stamp ? formatDateSafe(stamp, "d MMM yyyy, h:mm a", "N/A") : "N/A");
const byText = (row: AuditRow) => row.user_name || "System";

function EntryBadges({ entry }: { entry: ActivityEntry<AuditRow> }) {
  const count = Number(entry.main.occurrence_count) || 1;
  return (
    <>
      {entry.related.length > 0 ? <Badge variant="secondary">+{entry.related.length} more</Badge> : null}
      {count > 1 ? (
        <Badge variant="outline" title={`Repeated ${count} times`}>
          ×{count}
        </Badge>
      ) : null}
    </>
  );
}

export function ActivityLogPage() {
  const { user } = useAuth();
  const seesAll = useHasPermission("view_activity_log");
  const wide = useMediaQuery("(min-width: 640px)");
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(50);
  const [search, setSearch] = useState("");
  const [action, setAction] = useState("all");
  const [staff, setStaff] = useState("all");
  const [role, setRole] = useState("all");
  const [range, setRange] = useState<DateRangeValue>({});
  const [sort, setSort] = useState<{ key: SortKey; direction: "asc" | "desc" }>({ key: "created_at", direction: "desc" });
  const [selected, setSelected] = useState<ActivityEntry<AuditRow> | null>(null);

  // Every change of what is listed starts again at page 1.
  const resetting = <T,>(set: (value: T) => void) => (value: T) => {
    set(value);
    setPage(1);
  };

  const ownId = seesAll ? null : (user?.id ?? "");
  const searching = search.trim() !== "";
  const filters: ActivityFilters = {
    action: action === "all" ? undefined : action,
    userId: seesAll ? (staff === "all" ? undefined : staff) : (user?.id ?? ""),
    role: seesAll && role !== "all" ? role : undefined,
    from: range.from ? localDayBounds(range.from).start : undefined,
    to: range.to ? localDayBounds(range.to).end : range.from ? localDayBounds(range.from).end : undefined,
    sortKey: sort.key,
    sortDirection: sort.direction,
    page: searching ? 1 : page,
    pageSize: searching ? SEARCH_WINDOW : pageSize,
  };
  const list = useQuery({ ...queryKeys.activityLog.list(JSON.stringify(filters)), queryFn: () => getActivityLog(filters), enabled: !!user });
  const actions = useQuery({ ...queryKeys.activityLog.actions(ownId), queryFn: () => getDistinctActivityActions(), enabled: !!user });
  const users = useQuery({ ...queryKeys.activityLog.users(ownId), queryFn: () => getDistinctActivityUsers(), enabled: !!user && seesAll });

  const { rows, total } = useMemo(() => {
    const fetched = list.data?.rows ?? [];
    if (!searching) return { rows: fetched, total: list.data?.total ?? 0 };
    const found = genericFuzzySearch(search, fetched, ["action", "table_name", "user_name"]).results;
    return { rows: found.slice((page - 1) * pageSize, page * pageSize), total: found.length };
  }, [list.data, searching, search, page, pageSize]);
  const entries = useMemo(() => groupActivity(rows), [rows]);
  const totalPages = Math.max(1, Math.ceil(total / pageSize));

  const requestSort = (key: SortKey) => {
    setSort((current) => (current.key === key ? { key, direction: current.direction === "asc" ? "desc" : "asc" } : { key, direction: "asc" }));
    setPage(1);
  };
  const open = (entry: ActivityEntry<AuditRow>) => setSelected(entry);
  const onKey = (entry: ActivityEntry<AuditRow>) => (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      open(entry);
    }
  };

  const empty = list.isLoading ? "Loading..." : entries.length === 0 ? "No activity found for this filter." : null;

  return (
    <div className="grid gap-4 p-4 md:p-6">
      <header className="grid gap-1">
        <h1 className="flex items-center gap-2 text-xl font-semibold">
          <HistoryIcon aria-hidden className="size-5" />
          Activity Log
        </h1>
        <p className="text-sm text-muted-foreground">Every recorded action across the store, {total} total</p>
      </header>
      <div className="flex flex-col gap-2 md:flex-row md:flex-wrap md:items-center">
        <SearchInput className="md:w-80" value={search} onChange={resetting(setSearch)} placeholder="Search by action, table, or staff member" aria-label="Search activity log" />
        <DateRangePicker value={range} onChange={resetting(setRange)} />
        <FilterPill
          label="Action"
          value={action}
          onValueChange={resetting(setAction)}
          options={[{ value: "all", label: "All Actions" }, ...(actions.data ?? []).map((value) => ({ value, label: describeActionVerb(value) }))]}
        />
        {seesAll ? (
          <>
            <FilterPill label="Role" value={role} onValueChange={resetting(setRole)} options={[{ value: "all", label: "All Roles" }, ...STAFF_ROLES]} />
            <FilterPill
              label="Staff"
              value={staff}
              onValueChange={resetting(setStaff)}
              options={[{ value: "all", label: "Everyone" }, ...(users.data ?? []).map((entry) => ({ value: entry.user_id, label: entry.user_name || "Unknown" }))]}
            />
          </>
        ) : null}
      </div>
      {wide ? (
        <div className="max-h-[65vh] overflow-auto rounded-md border">
          <Table aria-label="Activity log">
            <TableHeader className="sticky top-0 z-10 bg-background">
              <TableRow>
                {COLUMNS.map((column) => (
                  <SortableHeaderCell
                    key={column.key}
                    className={column.className}
                    label={column.label}
                    active={sort.key === column.key}
                    direction={sort.direction}
                    onClick={() => requestSort(column.key)}
                  />
                ))}
              </TableRow>
            </TableHeader>
            <TableBody>
              {empty ? (
                <TableRow>
                  <TableCell colSpan={3} className="py-8 text-center text-muted-foreground">
                    {empty}
                  </TableCell>
                </TableRow>
              ) : (
                entries.map((entry) => (
                  <TableRow key={entry.main.id} tabIndex={0} className="cursor-pointer" onClick={() => open(entry)} onKeyDown={onKey(entry)} data-slot="activity-entry">
                    <TableCell>
                      <div className="flex flex-wrap items-center gap-1.5 font-medium">
                        {describeActivity(entry.main)}
                        <EntryBadges entry={entry} />
                      </div>
                      <div className="text-xs text-muted-foreground">{entry.main.table_name}</div>
                    </TableCell>
                    <TableCell>{byText(entry.main)}</TableCell>
                    <TableCell>{whenText(entry.main.created_at)}</TableCell>
                  </TableRow>
                ))
              )}
            </TableBody>
          </Table>
        </div>
      ) : (
        <ul className="grid gap-2">
          {empty ? (
            <li className="py-8 text-center text-sm text-muted-foreground">{empty.replace(/\.$/, "")}</li>
          ) : (
            entries.map((entry) => (
              <li key={entry.main.id}>
                <button type="button" className="grid w-full gap-1 rounded-md border p-3 text-left" onClick={() => open(entry)} data-slot="activity-entry">
                  <span className="flex flex-wrap items-center gap-1.5 text-sm font-medium">
                    {describeActivity(entry.main)}
                    <EntryBadges entry={entry} />
                  </span>
                  <span className="text-xs text-muted-foreground">
                    {byText(entry.main)} · {whenText(entry.main.created_at)}
                  </span>
                </button>
              </li>
            ))
          )}
        </ul>
      )}
      <TablePagination page={page} totalPages={totalPages} totalItems={total} pageSize={pageSize} onPageChange={setPage} onPageSizeChange={resetting(setPageSize)} />
      <ActivityDetailPanel entry={selected} onSelect={setSelected} onClose={() => setSelected(null)} />
    </div>
  );
}

function ActivityDetailPanel({ entry, onSelect, onClose }: { entry: ActivityEntry<AuditRow> | null; onSelect: (entry: ActivityEntry<AuditRow>) => void; onClose: () => void }) {
  const row = entry?.main ?? null;
  const changed = changedFields(row?.details);
  return (
    <ResponsiveDetailPanel open={entry !== null} onOpenChange={(next) => !next && onClose()} title={row ? describeActivity(row) : "Activity"}>
      {row && entry ? (
        <div className="grid gap-4 overflow-y-auto p-4" data-slot="activity-detail">
          <div className="flex items-start justify-between gap-2">
            <div>
              <h2 className="text-lg font-semibold">{describeActivity(row)}</h2>
              <p className="text-sm text-muted-foreground">
                {row.table_name || "N/A"}
                {row.created_at ? ` · ${whenText(row.created_at)}` : ""}
              </p>
            </div>
            <Button type="button" variant="ghost" size="icon" aria-label="Close" onClick={onClose}>
              <XIcon />
            </Button>
          </div>
          <dl className="grid gap-3">
            <div className="grid gap-0.5">
              <dt className="text-xs text-muted-foreground">Performed By</dt>
              <dd className="text-sm">{byText(row)}</dd>
            </div>
            {row.record_id ? (
              <div className="grid gap-0.5">
                <dt className="text-xs text-muted-foreground">Record ID</dt>
                <dd className="font-mono text-xs break-all">{row.record_id}</dd>
              </div>
            ) : null}
          </dl>
          <section className="grid gap-2">
            <h3 className="text-sm font-semibold">What Changed</h3>
            {changed.kind === "fields" ? (
              <dl className="grid gap-1">
                {changed.fields.map((field) => (
                  <div key={field.label} className="flex justify-between gap-3 text-sm">
                    <dt className="text-muted-foreground">{field.label}</dt>
                    <dd className="text-right break-all">{field.value}</dd>
                  </div>
                ))}
              </dl>
            ) : changed.kind === "raw" ? (
              <pre className="rounded-md bg-muted p-2 text-xs whitespace-pre-wrap">{changed.text}</pre>
            ) : (
              <p className="text-sm text-muted-foreground">No further details recorded.</p>
            )}
          </section>
          {entry.related.length > 0 ? (
            <section className="grid gap-2">
              <h3 className="text-sm font-semibold">Related Actions ({entry.related.length})</h3>
              <ul className="grid gap-1">
                {entry.related.map((other) => (
                  <li key={other.id}>
                    <button
                      type="button"
                      className="grid w-full rounded-md border p-2 text-left text-sm"
                      onClick={() => onSelect({ main: other, related: [entry.main, ...entry.related].filter((r) => r !== other) })}
                    >
                      <span className="font-medium">{describeActivity(other)}</span>
                      <span className="text-xs text-muted-foreground">{other.table_name}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </section>
          ) : null}
        </div>
      ) : null}
    </ResponsiveDetailPanel>
  );
}
