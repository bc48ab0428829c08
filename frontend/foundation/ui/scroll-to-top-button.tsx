"use client";

import { ArrowUpIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { cn } from "../format/cn";

/** Distance from the container's corner, and the least distance from the window's edge. */
const EDGE_GAP_PX = 16;

export interface ScrollToTopButtonProps {
  scrollContainer: HTMLElement | null;
  /** Shown once the container is scrolled more than this many of its own visible heights. */
  viewportsBeforeShowing?: number;
  label?: string;
  className?: string;
}

export function ScrollToTopButton({
  scrollContainer,
  viewportsBeforeShowing = 2,
  label = "Scroll back to top",
  className,
}: ScrollToTopButtonProps) {
  const [place, setPlace] = useState<{ right: number; bottom: number } | null>(null);

  useEffect(() => {
    if (!scrollContainer) return;
    const update = () => {
      const shown = scrollContainer.scrollTop > viewportsBeforeShowing * scrollContainer.clientHeight;
      if (!shown) {
        setPlace(null);
        return;
      }
      const box = scrollContainer.getBoundingClientRect();
      setPlace({
        right: Math.max(EDGE_GAP_PX, window.innerWidth - box.right + EDGE_GAP_PX),
        bottom: Math.max(EDGE_GAP_PX, window.innerHeight - box.bottom + EDGE_GAP_PX),
      });
    };
    update();
    const observer = new ResizeObserver(update);
    observer.observe(scrollContainer);
    scrollContainer.addEventListener("scroll", update, { passive: true });
    window.addEventListener("resize", update);
    return () => {
      observer.disconnect();
      scrollContainer.removeEventListener("scroll", update);
      window.removeEventListener("resize", update);
    };
  }, [scrollContainer, viewportsBeforeShowing]);

  if (!place || !scrollContainer) return null;
  return (
    <button
      type="button"
      data-slot="scroll-to-top-button"
      aria-label={label}
      title={label}
      onClick={() => scrollContainer.scrollTo({ top: 0, behavior: "smooth" })}
      style={{ right: place.right, bottom: place.bottom }}
      className={cn(
        "fixed z-40 flex size-10 items-center justify-center rounded-full bg-primary text-primary-foreground shadow-lg hover:bg-primary/90",
        className,
      )}
    >
      <ArrowUpIcon className="size-5" />
    </button>
  );
}
