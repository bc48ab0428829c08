"use client";

import { Progress as ProgressPrimitive } from "radix-ui";
import type { ComponentProps } from "react";
import { cn } from "../format/cn";

/** A progress bar is named for screen readers: by `label`, or by the element `aria-labelledby` names. */
export type ProgressProps = Omit<ComponentProps<typeof ProgressPrimitive.Root>, "aria-label" | "aria-labelledby"> &
  ({ label: string; "aria-labelledby"?: never } | { label?: never; "aria-labelledby": string });

export function Progress({ className, value, label, ...props }: ProgressProps) {
  const percent = Math.min(100, Math.max(0, value ?? 0));
  return (
    <ProgressPrimitive.Root
      data-slot="progress"
      value={percent}
      aria-label={label}
      className={cn("relative h-2 w-full overflow-hidden rounded-full bg-primary/20", className)}
      {...props}
    >
      <ProgressPrimitive.Indicator
        data-slot="progress-indicator"
        className="h-full w-full flex-1 bg-primary transition-all"
        style={{ transform: `translateX(-${100 - percent}%)` }}
      />
    </ProgressPrimitive.Root>
  );
}
