"use client";

import { ChevronRightIcon, type LucideIcon } from "lucide-react";
import type { KeyboardEvent, ReactNode } from "react";
import { cn } from "../format/cn";
import { Card } from "./card";

const BAR_HEIGHTS = ["35%", "60%", "45%", "85%", "65%"] as const;

/** The bar tint for each colour word an icon class may carry, first match wins. */
const BAR_TINTS: readonly [word: string, tint: string][] = [
  ["destructive", "bg-destructive/30"],
  ["blue", "bg-blue-500/30"],
  ["violet", "bg-violet-500/30"],
  ["emerald", "bg-emerald-500/30"],
  ["sky", "bg-sky-500/30"],
  ["amber", "bg-amber-500/30"],
  ["red", "bg-red-500/30"],
  ["chart-1", "bg-chart-1/30"],
  ["primary", "bg-primary/30"],
];

export function metricBarTint(iconColorClass = ""): string {
  return BAR_TINTS.find(([word]) => iconColorClass.includes(word))?.[1] ?? "bg-muted-foreground/25";
}

export interface MetricCardProps {
  title: ReactNode;
  value: ReactNode;
  description?: ReactNode;
  icon?: LucideIcon;
  iconColorClass?: string;
  valueClassName?: string;
  descriptionClassName?: string;
  className?: string;
  onClick?: () => void;
}

export function MetricCard({
  title,
  value,
  description,
  icon: Icon,
  iconColorClass = "text-muted-foreground",
  valueClassName,
  descriptionClassName,
  className,
  onClick,
}: MetricCardProps) {
  const clickable = onClick !== undefined;
  const handleKey = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onClick?.();
    }
  };
  return (
    <Card
      data-slot="metric-card"
      role={clickable ? "button" : undefined}
      tabIndex={clickable ? 0 : undefined}
      onClick={onClick}
      onKeyDown={clickable ? handleKey : undefined}
      className={cn("group relative gap-2 overflow-hidden py-4", clickable && "cursor-pointer hover-scale", className)}
    >
      <div aria-hidden data-slot="metric-card-bars" className="pointer-events-none absolute inset-y-0 right-0 flex w-2/5 items-end gap-1 px-3 pb-0 [mask-image:linear-gradient(to_left,black,transparent)]">
        {BAR_HEIGHTS.map((height) => (
          <div key={height} className={cn("flex-1 rounded-t-sm", metricBarTint(iconColorClass))} style={{ height }} />
        ))}
      </div>
      <div className="relative flex items-start justify-between gap-2 px-4">
        <div className="flex items-center gap-1 text-sm font-medium text-muted-foreground">
          <span data-slot="metric-card-title">{title}</span>
          {clickable && (
            <ChevronRightIcon className="size-3.5 -translate-x-1 opacity-0 transition-all group-hover:translate-x-0 group-hover:opacity-100" />
          )}
        </div>
        {Icon && (
          <div data-slot="metric-card-icon" className="hidden rounded-md bg-muted p-2 sm:block">
            <Icon className={cn("size-4", iconColorClass)} />
          </div>
        )}
      </div>
      <div data-slot="metric-card-value" className={cn("relative px-4 font-heading text-2xl font-bold", valueClassName)}>
        {value}
      </div>
      {description && (
        <div data-slot="metric-card-description" className={cn("relative mt-auto px-4 text-xs text-muted-foreground", descriptionClassName)}>
          {description}
        </div>
      )}
    </Card>
  );
}
