"use client";

import { useSearchParams } from "next/navigation";

/** Removes the named parameters from the address without a navigation. */
export function dropAddressParams(...names: string[]): void {
  const url = new URL(window.location.href);
  let changed = false;
  for (const name of names) {
    if (url.searchParams.has(name)) {
      url.searchParams.delete(name);
      changed = true;
    }
  }
  if (changed) window.history.replaceState(window.history.state, "", `${url.pathname}${url.search}${url.hash}`);
}

/** The page address's parameters, following in-app navigations (a link to `?action=add` included). */
export function useAddressParams(): URLSearchParams {
  return useSearchParams() as unknown as URLSearchParams;
}
