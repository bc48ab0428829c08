"use client";

import { useSyncExternalStore } from "react";

const subscribeNothing = () => () => {};

function subscribeTo(query: string) {
  return (onChange: () => void) => {
    const list = window.matchMedia(query);
    list.addEventListener("change", onChange);
    return () => list.removeEventListener("change", onChange);
  };
}

/** Follows a media query; false while the page is pre-rendered or not yet live. */
export function useMediaQuery(query: string): boolean {
  return useResolvedMediaQuery(query).matches;
}

/** The media query's state, and whether it is known yet (false until the page is live). */
export function useResolvedMediaQuery(query: string): { matches: boolean; resolved: boolean } {
  const resolved = useSyncExternalStore(subscribeNothing, () => true, () => false);
  const matches = useSyncExternalStore(
    subscribeTo(query),
    () => window.matchMedia(query).matches,
    () => false,
  );
  return { matches: resolved && matches, resolved };
}

export function useIsTouchDevice(): boolean {
  return useMediaQuery("(pointer: coarse)");
}
