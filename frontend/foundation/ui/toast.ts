import type { CSSProperties } from "react";

/**
 * Options for a toast's countdown bar: a finite duration drives the bar through
 * `--toast-timer-duration`; an endless toast shows no bar.
 */
export function toastTiming(duration: number): { duration: number; style: CSSProperties; className?: string } {
  if (!Number.isFinite(duration)) return { duration, style: {}, className: "toast-no-timer" };
  return { duration, style: { "--toast-timer-duration": `${duration}ms` } as CSSProperties };
}

/** The text to show under a toast for a failure: a non-blank error message or text, else nothing. */
export function errorDescription(value: unknown): string | undefined {
  if (value instanceof Error) return value.message.trim() ? value.message : undefined;
  if (typeof value === "string") return value.trim() ? value : undefined;
  return undefined;
}
