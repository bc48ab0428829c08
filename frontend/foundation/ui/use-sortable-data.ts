"use client";

import { useMemo, useState } from "react";

export type SortDirection = "asc" | "desc";
export type SortAccessors<Row, Key extends string> = Record<Key, (row: Row) => unknown>;

function compareValues(a: unknown, b: unknown): number {
  if (typeof a === "string" && typeof b === "string") return a.localeCompare(b);
  return (a as number) - (b as number);
}

/**
 * Rows sorted by the chosen key's accessor. Choosing the chosen key again flips the direction; a
 * new key starts ascending. The input array is left as it is.
 */
export function useSortableData<Row, Key extends string>(rows: readonly Row[], accessors: SortAccessors<Row, Key>, initial?: { key: Key; direction?: SortDirection }) {
  const [sort, setSort] = useState<{ key: Key | null; direction: SortDirection }>({
    key: initial?.key ?? null,
    direction: initial?.direction ?? "asc",
  });

  const sorted = useMemo(() => {
    if (sort.key === null) return rows;
    const access = accessors[sort.key];
    const sign = sort.direction === "asc" ? 1 : -1;
    return [...rows].sort((a, b) => sign * compareValues(access(a), access(b)));
  }, [rows, accessors, sort]);

  const requestSort = (key: Key) =>
    setSort((current) =>
      current.key === key ? { key, direction: current.direction === "asc" ? "desc" : "asc" } : { key, direction: "asc" },
    );

  return { sortedRows: sorted, sortKey: sort.key, sortDirection: sort.direction, requestSort };
}
