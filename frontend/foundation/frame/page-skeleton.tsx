// Placeholder skeletons shown while a page's screen loads: grey animated blocks in the grid of
// the page's own layout.
import type { ReactNode } from "react";

export type SkeletonLayout = "centered" | "dashboard" | "table" | "tabbed-table" | "pos" | "form" | "cards" | "settings";

function Block({ className = "" }: { className?: string }) {
  return <div data-slot="skeleton" className={`animate-pulse rounded-md bg-muted ${className}`} />;
}

function Rows({ count }: { count: number }) {
  return (
    <div className="flex flex-col gap-2">
      {Array.from({ length: count }, (_, i) => (
        <Block key={i} className="h-10 w-full" />
      ))}
    </div>
  );
}

const LAYOUTS: Record<SkeletonLayout, () => ReactNode> = {
  centered: () => (
    <div className="flex flex-1 items-center justify-center p-6">
      <div className="flex w-full max-w-sm flex-col gap-4">
        <Block className="mx-auto size-14 rounded-full" />
        <Block className="h-6 w-2/3 self-center" />
        <Block className="h-10 w-full" />
        <Block className="h-10 w-full" />
      </div>
    </div>
  ),
  dashboard: () => (
    <div className="flex flex-col gap-4 p-4 md:p-6">
      <Block className="h-8 w-48" />
      <div className="grid grid-cols-2 gap-4 lg:grid-cols-4">
        {Array.from({ length: 4 }, (_, i) => (
          <Block key={i} className="h-28" />
        ))}
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        <Block className="h-72 lg:col-span-2" />
        <Block className="h-72" />
      </div>
    </div>
  ),
  table: () => (
    <div className="flex flex-col gap-4 p-4 md:p-6">
      <div className="flex items-center justify-between gap-4">
        <Block className="h-8 w-48" />
        <Block className="h-9 w-32" />
      </div>
      <Block className="h-10 w-full max-w-md" />
      <Rows count={8} />
    </div>
  ),
  "tabbed-table": () => (
    <div className="flex flex-col gap-4 p-4 md:p-6">
      <Block className="h-8 w-56" />
      <div className="flex gap-2 overflow-hidden">
        {Array.from({ length: 6 }, (_, i) => (
          <Block key={i} className="h-9 w-24 shrink-0" />
        ))}
      </div>
      <Rows count={8} />
    </div>
  ),
  pos: () => (
    <div className="grid flex-1 gap-4 p-4 lg:grid-cols-[1fr_380px]">
      <div className="flex flex-col gap-4">
        <Block className="h-11 w-full" />
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-3 xl:grid-cols-4">
          {Array.from({ length: 12 }, (_, i) => (
            <Block key={i} className="h-28" />
          ))}
        </div>
      </div>
      <div className="flex flex-col gap-3">
        <Rows count={5} />
        <Block className="mt-auto h-32" />
        <Block className="h-12" />
      </div>
    </div>
  ),
  form: () => (
    <div className="flex flex-col gap-4 p-4 md:p-6">
      <Block className="h-8 w-56" />
      <div className="grid gap-4 md:grid-cols-2">
        {Array.from({ length: 6 }, (_, i) => (
          <Block key={i} className="h-14" />
        ))}
      </div>
      <Rows count={4} />
      <Block className="h-10 w-40 self-end" />
    </div>
  ),
  cards: () => (
    <div className="flex flex-col gap-4 p-4 md:p-6">
      <Block className="h-8 w-48" />
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
        {Array.from({ length: 6 }, (_, i) => (
          <Block key={i} className="h-36" />
        ))}
      </div>
    </div>
  ),
  settings: () => (
    <div className="grid gap-6 p-4 md:grid-cols-[220px_1fr] md:p-6">
      <div className="flex flex-col gap-2">
        {Array.from({ length: 8 }, (_, i) => (
          <Block key={i} className="h-9" />
        ))}
      </div>
      <div className="flex flex-col gap-4">
        <Block className="h-8 w-48" />
        {Array.from({ length: 5 }, (_, i) => (
          <Block key={i} className="h-14" />
        ))}
      </div>
    </div>
  ),
};

export function PageSkeleton({ layout }: { layout: SkeletonLayout }) {
  return (
    <div
      data-slot="page-skeleton"
      data-layout={layout}
      aria-busy="true"
      className="flex flex-1 flex-col"
      style={{ paddingTop: "var(--host-inset-top, 0px)" }}
    >
      {LAYOUTS[layout]()}
    </div>
  );
}
