"use client";

import { useEffect } from "react";

/**
 * Holds the document title while mounted. A rendered <title> only counts on a pre-rendered page:
 * after client navigation the router's metadata keeps its own title first in the head and writes
 * it back, so the title is re-applied whenever the head changes.
 */
export function DocumentTitle({ title }: { title: string }) {
  useEffect(() => {
    const apply = () => {
      if (document.title !== title) document.title = title;
    };
    apply();
    const observer = new MutationObserver(apply);
    observer.observe(document.head, { childList: true, subtree: true, characterData: true });
    return () => observer.disconnect();
  }, [title]);
  return <title>{title}</title>;
}
