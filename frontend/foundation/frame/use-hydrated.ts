import { useSyncExternalStore } from "react";

const subscribe = () => () => {};

/**
 * False while the page renders from its pre-rendered HTML (and during hydration), true once it
 * runs live in the client. Read browser-only state (storage, media queries) only when true.
 */
export function useHydrated(): boolean {
  return useSyncExternalStore(
    subscribe,
    () => true,
    () => false,
  );
}
