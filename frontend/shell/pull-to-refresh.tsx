"use client";

/**
 * Pull-to-refresh of the content column: the page registers its own refresh step, and a pull from
 * the top by touch runs a sync, refreshes every cached query and then that step.
 */
import { Loader2Icon } from "lucide-react";
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from "react";

export const PULL_THRESHOLD_PX = 64;
const DEAD_ZONE_PX = 12;
const RESISTANCE = 0.5;
const MAX_PULL_PX = 96;

type RefreshStep = () => unknown;

interface PullToRefreshRegistry {
  register(step: RefreshStep): () => void;
  current(): RefreshStep | null;
}

const PullToRefreshContext = createContext<PullToRefreshRegistry | null>(null);

export function PullToRefreshProvider({ children }: { children: ReactNode }) {
  const step = useRef<RefreshStep | null>(null);
  const registry = useRef<PullToRefreshRegistry>({
    register(next) {
      step.current = next;
      return () => {
        if (step.current === next) step.current = null;
      };
    },
    current: () => step.current,
  });
  return <PullToRefreshContext.Provider value={registry.current}>{children}</PullToRefreshContext.Provider>;
}

/** Registers the page's own refresh step for as long as the page is mounted. */
export function usePullToRefreshHandler(handler: RefreshStep): void {
  const registry = useContext(PullToRefreshContext);
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => registry?.register(() => latest.current()), [registry]);
}

export function usePullToRefreshDispatcher(): () => RefreshStep | null {
  const registry = useContext(PullToRefreshContext);
  return useCallback(() => registry?.current() ?? null, [registry]);
}

/** The drawn pull for a finger moved `downward` px: nothing inside the dead zone, then damped and capped. */
export function pullDistanceFor(downward: number): number {
  if (downward < DEAD_ZONE_PX) return 0;
  return Math.min((downward - DEAD_ZONE_PX) * RESISTANCE, MAX_PULL_PX);
}

export function usePullToRefresh({ onRefresh, disabled }: { onRefresh(): Promise<unknown> | unknown; disabled?: boolean }) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [pullDistance, setPullDistance] = useState(0);
  const [isRefreshing, setRefreshing] = useState(false);
  const refresh = useRef(onRefresh);
  refresh.current = onRefresh;

  useEffect(() => {
    const element = scrollRef.current;
    if (!element || disabled) return;
    let start: { x: number; y: number } | null = null;
    let distance = 0;
    let busy = false;
    const set = (value: number) => {
      distance = value;
      setPullDistance(value);
    };
    const onStart = (event: TouchEvent) => {
      if (busy || event.touches.length !== 1 || element.scrollTop > 0) return;
      start = { x: event.touches[0].clientX, y: event.touches[0].clientY };
    };
    const onMove = (event: TouchEvent) => {
      if (!start) return;
      const down = event.touches[0].clientY - start.y;
      const sideways = Math.abs(event.touches[0].clientX - start.x);
      if (down < DEAD_ZONE_PX && distance === 0) return;
      if (sideways > down) {
        start = null;
        set(0);
        return;
      }
      if (event.cancelable) event.preventDefault();
      set(pullDistanceFor(down));
    };
    const onEnd = async () => {
      if (!start) return;
      start = null;
      if (distance < PULL_THRESHOLD_PX) {
        set(0);
        return;
      }
      busy = true;
      set(PULL_THRESHOLD_PX);
      setRefreshing(true);
      try {
        await refresh.current();
      } catch (error) {
        console.error("Pull-to-refresh failed", error);
      } finally {
        busy = false;
        setRefreshing(false);
        set(0);
      }
    };
    element.addEventListener("touchstart", onStart, { passive: true });
    element.addEventListener("touchmove", onMove, { passive: false });
    element.addEventListener("touchend", onEnd);
    element.addEventListener("touchcancel", onEnd);
    return () => {
      element.removeEventListener("touchstart", onStart);
      element.removeEventListener("touchmove", onMove);
      element.removeEventListener("touchend", onEnd);
      element.removeEventListener("touchcancel", onEnd);
    };
  }, [disabled]);

  return { scrollRef, pullDistance, isRefreshing, threshold: PULL_THRESHOLD_PX };
}

export function PullToRefreshIndicator({ pullDistance, isRefreshing, threshold = PULL_THRESHOLD_PX }: { pullDistance: number; isRefreshing: boolean; threshold?: number }) {
  if (pullDistance <= 0 && !isRefreshing) return null;
  const ratio = Math.min(pullDistance / threshold, 1);
  return (
    <div
      data-slot="pull-to-refresh-indicator"
      role="status"
      aria-label={isRefreshing ? "Refreshing" : "Pull to refresh"}
      className="pointer-events-none flex justify-center overflow-hidden"
      style={{ height: pullDistance }}
    >
      <span className="mt-2 flex size-8 items-center justify-center rounded-full bg-card shadow" style={{ opacity: ratio, transform: `rotate(${360 * ratio}deg)` }}>
        <Loader2Icon className={isRefreshing ? "size-4 animate-spin" : "size-4"} aria-hidden="true" />
      </span>
    </div>
  );
}
