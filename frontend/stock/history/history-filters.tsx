"use client";

/** The parts both history tabs share: the note on what is loaded, and the arrow keys that scroll the wide table. */
import { useEffect } from "react";
import { Button, Skeleton } from "@/foundation/ui";
import { RECENT_HISTORY_DAYS } from "./use-movement-history";

export function HistoryRangeNote({ hasRange, fullHistory, onClearRange, prefix = "Showing last " }: { hasRange: boolean; fullHistory: boolean; onClearRange: () => void; prefix?: string }) {
  if (hasRange) {
    return (
      <Button variant="link" size="sm" className="h-auto w-fit px-0" onClick={onClearRange}>
        Clear date range
      </Button>
    );
  }
  if (fullHistory) return null;
  return (
    <p className="text-xs text-muted-foreground" data-slot="history-range-note">
      {prefix}
      {RECENT_HISTORY_DAYS} days. Search or select a date range to look further back.
    </p>
  );
}

/** What a history tab shows in place of its rows: a skeleton while the first load runs, else its empty text; null once there are rows. */
export function HistoryPlaceholder({ loading, empty, emptyText }: { loading: boolean; empty: boolean; emptyText: string }) {
  if (loading) {
    return (
      <div className="grid gap-2" data-slot="history-loading">
        {Array.from({ length: 6 }, (_, n) => (
          <Skeleton key={n} className="h-12 w-full" />
        ))}
      </div>
    );
  }
  return empty ? <p className="py-10 text-center text-sm text-muted-foreground">{emptyText}</p> : null;
}

const KEY_OWNERS = "input, textarea, select, [contenteditable=true], [role=listbox], [role=menu], [role=grid], [role=combobox], [role=dialog]";
const ARROW_STEP_PX = 48;

function ownsKeys(target: Element | null, table: HTMLElement): boolean {
  if (!target || target === document.body || target === table) return false;
  if (target.closest(KEY_OWNERS)) return true;
  // Another scrollable region keeps its own arrow keys.
  for (let node: Element | null = target; node && node !== document.body; node = node.parentElement) {
    if (node === table) return false;
    if (node instanceof HTMLElement && node.scrollHeight > node.clientHeight && /auto|scroll/.test(getComputedStyle(node).overflowY)) return true;
  }
  return false;
}

/** Up and Down scroll the table by 48 px while nothing else on the page has the keys. */
export function useArrowKeysScroll(table: HTMLElement | null, enabled: boolean): void {
  useEffect(() => {
    if (!table || !enabled) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
      if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      if (ownsKeys(document.activeElement, table)) return;
      event.preventDefault();
      table.scrollBy({ top: event.key === "ArrowDown" ? ARROW_STEP_PX : -ARROW_STEP_PX });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [table, enabled]);
}
