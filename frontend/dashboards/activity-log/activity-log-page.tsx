"use client";

/**
 * /activity-log: the audit trail as sentences with who and when, filtered, searched, sorted and
 * paged, one entry per operation, and a detail panel of what changed. Users without the log
 * permission see only their own rows.
 */
import { HistoryIcon, XIcon } from "lucide-react";
import { useMemo, useState, type KeyboardEvent } from "react";
import { formatDateSafe } from "@/foundation/format/dates";
import {
  Badge,
  Button,
  ResponsiveDetailPanel,
  SortableHeaderCell,
  Table,
  TableBody,
  TableCell,
  TableHeader,
  TableRow,
  TablePagination,
  useMediaQuery,
} from "@/foundation/ui";
import { useAuth, useHasPermission } from "@/identity";
import type { AuditRow } from "./activity-log-reads";
import { changedFields, describeActivity, groupActivity, type ActivityEntry } from "./activity-wording";
import { ActivityFilterBar, useActivityFilters } from "./use-activity-filters";

const SEARCH_FIELDS = ["action", "table_name", "user_name"] as const;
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
  const [pageSize, setPageSize] = useState(50);
  const [sort, setSort] = useState<{ key: SortKey; direction: "asc" | "desc" }>({ key: "created_at", direction: "desc" });
  const [selected, setSelected] = useState<ActivityEntry<AuditRow> | null>(null);
  const { page, setPage, resetting, rows, total, totalPages, loading, bar } = useActivityFilters({
    ownUserId: seesAll ? null : (user?.id ?? ""),
    pageSize,
    sort,
    searchFields: SEARCH_FIELDS,
    enabled: !!user,
  });
  const entries = useMemo(() => groupActivity(rows), [rows]);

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

  const empty = loading ? "Loading..." : entries.length === 0 ? "No activity found for this filter." : null;

  return (
    <div className="grid gap-4 p-4 md:p-6">
      <header className="grid gap-1">
        <h1 className="flex items-center gap-2 text-xl font-semibold">
          <HistoryIcon aria-hidden className="size-5" />
          Activity Log
        </h1>
        <p className="text-sm text-muted-foreground">Every recorded action across the store, {total} total</p>
      </header>
      <ActivityFilterBar state={bar} searchClassName="md:w-80" searchPlaceholder="Search by action, table, or staff member" searchLabel="Search activity log" />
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
