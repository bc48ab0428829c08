"use client";

import { Loader2Icon } from "lucide-react";
import { Progress } from "./progress";

export interface LoadingOverlayProps {
  message?: string;
  /** Percentage of the work done; the bar and the "(n%)" appear only when given. */
  progress?: number;
  onCancel?: () => void;
}

/** Covers the whole window, dialogs included, while long work runs. */
export function LoadingOverlay({ message = "Working...", progress, onCancel }: LoadingOverlayProps) {
  const percent = progress === undefined ? undefined : Math.min(100, Math.max(0, progress));
  return (
    <div
      data-slot="loading-overlay"
      role="status"
      aria-live="polite"
      className="fixed inset-0 z-[100] flex flex-col items-center justify-center gap-4 bg-background/70 backdrop-blur-sm"
    >
      <Loader2Icon className="size-14 animate-spin text-primary" aria-hidden />
      {percent !== undefined && (
        <Progress data-slot="loading-overlay-progress" label={message} value={percent} className="w-56" />
      )}
      <p className="text-sm font-medium">
        {percent === undefined ? message : `${message} (${Math.round(percent)}%)`}
      </p>
      {onCancel && (
        <button type="button" onClick={onCancel} className="text-sm text-primary underline-offset-4 hover:underline">
          Cancel
        </button>
      )}
    </div>
  );
}
