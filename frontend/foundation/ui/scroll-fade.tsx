"use client";

import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "../format/cn";
import { useScrollAreaTabIndex } from "./use-scroll-area-tab-index";

/** How far the content must be scrolled past an edge before that edge fades. */
const FADE_THRESHOLD_PX = 4;

interface ScrollFadeProps {
  children: ReactNode;
  className?: string;
  /** Classes of the scrolling area itself. */
  viewportClassName?: string;
}

/** A scrolling area whose edges fade into the page background while more content lies beyond them. */
function EdgeFadeArea({ axis, children, className, viewportClassName }: ScrollFadeProps & { axis: "vertical" | "horizontal" }) {
  const viewport = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const [edges, setEdges] = useState({ start: false, end: false });
  const tabIndex = useScrollAreaTabIndex(viewport);

  const measure = useCallback(() => {
    const area = viewport.current;
    if (!area) return;
    const [offset, visible, total] =
      axis === "vertical" ? [area.scrollTop, area.clientHeight, area.scrollHeight] : [area.scrollLeft, area.clientWidth, area.scrollWidth];
    const start = offset > FADE_THRESHOLD_PX;
    const end = total - visible - offset > FADE_THRESHOLD_PX;
    setEdges((previous) => (previous.start === start && previous.end === end ? previous : { start, end }));
  }, [axis]);

  useLayoutEffect(() => {
    measure();
    const observer = new ResizeObserver(measure);
    if (viewport.current) observer.observe(viewport.current);
    if (content.current) observer.observe(content.current);
    return () => observer.disconnect();
  }, [measure]);

  const vertical = axis === "vertical";
  return (
    <div data-slot={vertical ? "scroll-fade" : "horizontal-scroll-fade"} className={cn("relative min-h-0", className)}>
      <div
        ref={viewport}
        data-slot="scroll-area"
        onScroll={measure}
        tabIndex={tabIndex}
        className={cn(
          "h-full rounded-[inherit] outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50",
          vertical ? "overflow-y-auto" : "overflow-x-auto",
          viewportClassName,
        )}
      >
        <div ref={content} className={vertical ? undefined : "w-max min-w-full"}>
          {children}
        </div>
      </div>
      <div
        aria-hidden
        data-slot="scroll-fade-start"
        data-visible={edges.start}
        className={cn(
          "pointer-events-none absolute from-background to-transparent opacity-0 transition-opacity data-[visible=true]:opacity-100",
          vertical ? "inset-x-0 top-0 h-6 bg-gradient-to-b" : "inset-y-0 left-0 w-6 bg-gradient-to-r",
        )}
      />
      <div
        aria-hidden
        data-slot="scroll-fade-end"
        data-visible={edges.end}
        className={cn(
          "pointer-events-none absolute from-background to-transparent opacity-0 transition-opacity data-[visible=true]:opacity-100",
          vertical ? "inset-x-0 bottom-0 h-6 bg-gradient-to-t" : "inset-y-0 right-0 w-6 bg-gradient-to-l",
        )}
      />
    </div>
  );
}

export function ScrollFade(props: ScrollFadeProps) {
  return <EdgeFadeArea axis="vertical" {...props} />;
}

export function HorizontalScrollFade(props: ScrollFadeProps) {
  return <EdgeFadeArea axis="horizontal" {...props} />;
}
