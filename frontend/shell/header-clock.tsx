"use client";

import { useEffect, useState } from "react";
import { formatHeaderDate } from "@/foundation/format/dates";

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** The current local time, updated every second; null before the page is live. */
export function useNow(): Date | null {
  const [now, setNow] = useState<Date | null>(null);
  useEffect(() => {
    setNow(new Date());
    const timer = window.setInterval(() => setNow(new Date()), 1_000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

export function formatClock(date: Date): string {
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}:${twoDigits(date.getSeconds())}`;
}

export function HeaderClock({ now }: { now: Date | null }) {
  if (!now) return null;
  return (
    <span className="hidden items-center gap-2 text-xs text-muted-foreground sm:flex">
      <span>{formatHeaderDate(now)}</span>
      <time data-slot="header-clock" className="tabular-nums" dateTime={now.toISOString()}>
        {formatClock(now)}
      </time>
    </span>
  );
}
