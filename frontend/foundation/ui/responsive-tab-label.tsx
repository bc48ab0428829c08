"use client";

import { useMediaQuery } from "./use-media-query";

/** The short text below 768 px, the long text from 768 px up. */
export function ResponsiveTabLabel({ short, long }: { short: string; long: string }) {
  return <>{useMediaQuery("(min-width: 768px)") ? long : short}</>;
}
