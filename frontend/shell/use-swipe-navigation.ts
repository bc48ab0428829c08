"use client";

/** Sideways swipes in the content column move between the bottom bar's four places. */
import { useEffect, useRef, type RefObject } from "react";
import { swipeOutcome, type SwipeOutcome } from "./navigation-items";

export const SLIDE_MS = 300;

/** True when the touch began inside something that scrolls sideways (a table, a tab strip). */
function startsInSidewaysScroller(target: EventTarget | null, boundary: HTMLElement): boolean {
  for (let node = target instanceof Element ? target : null; node && node !== boundary; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowX;
    if ((overflow === "auto" || overflow === "scroll") && node.scrollWidth > node.clientWidth) return true;
  }
  return false;
}

export function useSwipeNavigation(
  columnRef: RefObject<HTMLElement | null>,
  { pathname, enabled, onSwipe }: { pathname: string; enabled: boolean; onSwipe(outcome: NonNullable<SwipeOutcome>): void },
): void {
  const latest = useRef({ pathname, onSwipe });
  latest.current = { pathname, onSwipe };

  useEffect(() => {
    const column = columnRef.current;
    if (!column || !enabled) return;
    let start: { x: number; y: number } | null = null;
    const onStart = (event: TouchEvent) => {
      start = event.touches.length === 1 && !startsInSidewaysScroller(event.target, column) ? { x: event.touches[0].clientX, y: event.touches[0].clientY } : null;
    };
    const onEnd = (event: TouchEvent) => {
      if (!start) return;
      const touch = event.changedTouches[0];
      const outcome = swipeOutcome(latest.current.pathname, touch.clientX - start.x, touch.clientY - start.y);
      start = null;
      if (outcome) latest.current.onSwipe(outcome);
    };
    column.addEventListener("touchstart", onStart, { passive: true });
    column.addEventListener("touchend", onEnd, { passive: true });
    return () => {
      column.removeEventListener("touchstart", onStart);
      column.removeEventListener("touchend", onEnd);
    };
  }, [columnRef, enabled]);
}

/** Slides freshly shown content in from the side the finger came from. */
export function slideIn(element: HTMLElement | null, from: "left" | "right"): void {
  if (!element || typeof element.animate !== "function") return;
  element.animate([{ transform: `translateX(${from === "left" ? "-100%" : "100%"})` }, { transform: "translateX(0)" }], { duration: SLIDE_MS, easing: "ease-out" });
}
