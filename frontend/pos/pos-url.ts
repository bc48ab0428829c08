/** The checkout screen's address: its query parameters are read by the page and removed once acted on. */

/** Removes the named parameters from the address without a navigation; the rest stay. */
export function removeSearchParams(...names: string[]): void {
  const url = new URL(window.location.href);
  let changed = false;
  for (const name of names) {
    if (!url.searchParams.has(name)) continue;
    url.searchParams.delete(name);
    changed = true;
  }
  if (changed) window.history.replaceState(window.history.state, "", `${url.pathname}${url.search}${url.hash}`);
}

/** The current address's query with `name` set to `value`, every other parameter kept. */
export function searchWith(current: string, name: string, value: string): string {
  const params = new URLSearchParams(current);
  params.set(name, value);
  return `?${params.toString()}`;
}
