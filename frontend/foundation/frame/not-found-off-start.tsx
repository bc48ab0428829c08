"use client";

// The start page is also what the host and the web server answer for every address that has no
// page of its own; once live, such an address shows the not-found page instead of the start page.
import { notFound, usePathname } from "next/navigation";
import type { ReactNode } from "react";
import { useHydrated } from "./use-hydrated";

const START_PATHS = new Set(["/", "/index", "/index.html"]);

export function NotFoundOffStartPath({ children }: { children: ReactNode }) {
  const pathname = usePathname();
  const hydrated = useHydrated();
  if (hydrated && !START_PATHS.has(pathname)) notFound();
  return children;
}
