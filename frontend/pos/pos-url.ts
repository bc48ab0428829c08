/** The checkout screen's address: its query parameters are read by the page and removed once acted on. */
import { useCallback, useRef } from "react";

/** The current address's query with `name` set to `value`, every other parameter kept. */
export function searchWith(current: string, name: string, value: string): string {
  const params = new URLSearchParams(current);
  params.set(name, value);
  return `?${params.toString()}`;
}

/** Removes the named parameters from the address without a navigation; the rest stay. */
export function removeSearchParams(...names: string[]): void {
  const url = new URL(window.location.href);
  if (!names.some((name) => url.searchParams.has(name))) return;
  for (const name of names) url.searchParams.delete(name);
  window.history.replaceState(window.history.state, "", `${url.pathname}${url.search}${url.hash}`);
}

/**
 * Answers whether a parameter's value is still to be acted on, and marks it done: the page's reading
 * of the address can lag behind the address itself after a removal, so each value is acted on once
 * per visit of the page.
 */
export function useOnceEachValue(): (value: string) => boolean {
  const done = useRef(new Set<string>());
  return useCallback((value: string) => {
    if (done.current.has(value)) return false;
    done.current.add(value);
    return true;
  }, []);
}
