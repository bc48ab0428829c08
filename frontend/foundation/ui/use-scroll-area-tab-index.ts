"use client";

import { useLayoutEffect, useState, type RefObject } from "react";

/** Elements that take the focus from the keyboard. */
const TABBABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
  'textarea:not([disabled]), summary, iframe, [contenteditable=""], [contenteditable="true"], [tabindex]:not([tabindex^="-"])';

/**
 * The tab index of a scrolling area: 0 while its content overflows and nothing inside it can take
 * the focus, so that the keyboard can still reach and scroll it; none otherwise, so it adds no
 * extra stop.
 */
export function useScrollAreaTabIndex(area: RefObject<HTMLElement | null>): 0 | undefined {
  const [needsOwnFocus, setNeedsOwnFocus] = useState(false);
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    const check = () => {
      const overflows = element.scrollHeight > element.clientHeight || element.scrollWidth > element.clientWidth;
      setNeedsOwnFocus(overflows && element.querySelector(TABBABLE) === null);
    };
    check();
    const mutations = new MutationObserver(check);
    mutations.observe(element, { childList: true, subtree: true, attributeFilter: ["disabled", "tabindex", "href", "contenteditable"] });
    const sizes = new ResizeObserver(check);
    sizes.observe(element);
    for (const child of Array.from(element.children)) sizes.observe(child);
    return () => {
      mutations.disconnect();
      sizes.disconnect();
    };
  }, [area]);
  return needsOwnFocus ? 0 : undefined;
}
