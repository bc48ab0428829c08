"use client";

/** The prescription queue: fuzzy search, the status filters and a list that draws only the rows near the view. */
import { useVirtualizer } from "@tanstack/react-virtual";
import { AlertTriangleIcon, ClipboardListIcon, PlusIcon } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { genericFuzzySearch } from "@/foundation/search";
import { ChoiceChips, EmptyState, SearchInput, useDebouncedValue, useMediaQuery } from "@/foundation/ui";
import { useDisplayName, useHasPermission } from "@/identity";
import { PatientInitials, StatusLabel } from "./prescription-chips";
import { matchesQueueFilter, QUEUE_FILTERS, type PrescriptionEntry, type QueueFilter } from "./prescription-view";

const ROW_HEIGHT = 80;
const OVERSCAN = 8;
const SEARCH_DELAY_MS = 200;

export interface PrescriptionQueueProps {
  entries: readonly PrescriptionEntry[];
  loading: boolean;
  failed: boolean;
  onRetry: () => void;
  selectedId: string | null;
  onSelect: (id: string) => void;
}

export function PrescriptionQueue({ entries, loading, failed, onRetry, selectedId, onSelect }: PrescriptionQueueProps) {
  const canManage = useHasPermission("manage_prescriptions");
  const displayName = useDisplayName();
  const [search, setSearch] = useState("");
  const settledSearch = useDebouncedValue(search, SEARCH_DELAY_MS);
  const [filter, setFilter] = useState<QueueFilter>("all");
  // The filters' short labels below 768 px.
  const wide = useMediaQuery("(min-width: 768px)");

  const found = useMemo(
    () => genericFuzzySearch(settledSearch, entries, ["patientName", "prescriptionNumber", "doctorName"]),
    [entries, settledSearch],
  );
  const shown = useMemo(() => found.results.filter((entry) => matchesQueueFilter(entry, filter)), [found, filter]);

  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: shown.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: OVERSCAN,
    initialRect: { width: 0, height: ROW_HEIGHT * 8 },
  });

  let body;
  if (failed) {
    body = (
      <EmptyState
        title="Couldn't load prescriptions on this device"
        description="The prescription queue couldn't be read from this device's local database. Nothing is lost — try again."
        action={{ label: "Retry", onClick: onRetry }}
      />
    );
  } else if (loading) {
    body = <p className="px-4 py-10 text-center text-sm text-muted-foreground">Loading prescriptions...</p>;
  } else if (shown.length === 0) {
    body = (
      <EmptyState
        icon={ClipboardListIcon}
        title="No prescriptions match"
        action={canManage ? { label: "Add Prescription", href: "/prescriptions?action=add", icon: PlusIcon } : undefined}
      />
    );
  } else {
    body = (
      <div ref={scrollRef} data-slot="prescription-queue" role="region" aria-label="Prescription queue" tabIndex={0} className="max-h-[65vh] min-h-64 overflow-auto rounded-md border">
        <ul className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const entry = shown[item.index];
            const first = entry.medications[0];
            const urgent = entry.priority === "urgent" || entry.priority === "stat";
            return (
              <li key={entry.id} className="absolute top-0 left-0 w-full" style={{ transform: `translateY(${item.start}px)`, height: item.size }}>
                <button
                  type="button"
                  data-slot="prescription-row"
                  aria-current={entry.id === selectedId ? "true" : undefined}
                  onClick={() => onSelect(entry.id)}
                  className={cn(
                    "flex h-full w-full items-center gap-3 border-b px-3 text-left hover:bg-muted/50",
                    entry.id === selectedId && "bg-muted",
                  )}
                >
                  <PatientInitials name={entry.patientName} />
                  <span className="grid min-w-0 flex-1 gap-0.5">
                    <span className="flex min-w-0 items-center gap-1.5 font-medium">
                      <span data-slot="patient-name" className="truncate">{entry.patientName}</span>
                      {urgent ? (
                        <AlertTriangleIcon
                          role="img"
                          aria-label={entry.priority === "stat" ? "STAT priority" : "Urgent priority"}
                          className={cn("size-4 shrink-0", entry.priority === "stat" ? "text-red-700 dark:text-red-400" : "text-orange-700 dark:text-orange-400")}
                        />
                      ) : null}
                    </span>
                    <span className="truncate text-sm text-muted-foreground">
                      {first ? `${displayName(first.productName)}${first.strength ? ` ${first.strength}` : ""}` : "No medications"}
                      {" · "}
                      {formatDateToDDMMYYYY(entry.dateIssued)}
                    </span>
                  </span>
                  <span className="flex shrink-0 flex-col items-end gap-1">
                    <StatusLabel status={entry.status} />
                    {entry.hasRefillDue ? (
                      <span data-slot="refill-due" className="rounded-full bg-amber-500/15 px-2 py-0.5 text-xs font-medium text-amber-900 dark:text-amber-200">
                        Refill due
                      </span>
                    ) : null}
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      </div>
    );
  }

  return (
    <section className="grid content-start gap-3" aria-label="Prescriptions">
      <SearchInput value={search} onChange={setSearch} placeholder="Search by patient or medication" aria-label="Search by patient or medication" />
      <ChoiceChips
        label="Status filters"
        options={QUEUE_FILTERS.map((option) => ({ value: option.value, label: wide ? option.label : option.short }))}
        value={filter}
        onValueChange={(value) => setFilter(value as QueueFilter)}
      />
      {found.isFuzzyFallback && shown.length > 0 ? (
        <p className="text-sm text-muted-foreground" data-slot="fuzzy-banner">
          Did you mean? (No exact matches found)
        </p>
      ) : null}
      {body}
    </section>
  );
}
