"use client";

/** The urgent broadcasts, one at a time, above the header of every framed page; a dismissal lasts this page view. */
import { XIcon } from "lucide-react";
import { useState } from "react";
import { cn } from "@/foundation/format/cn";
import { isUrgentBroadcast, type Broadcast } from "./broadcasts";

const TONES: Record<string, string> = {
  danger: "bg-red-700 text-white",
  warning: "bg-amber-300 text-amber-950",
  success: "bg-emerald-700 text-white",
};

export function BroadcastBanner({ broadcasts }: { broadcasts: readonly Broadcast[] }) {
  const [dismissed, setDismissed] = useState<readonly string[]>([]);
  const [index, setIndex] = useState(0);
  const shown = broadcasts.filter((broadcast) => isUrgentBroadcast(broadcast) && !dismissed.includes(broadcast.id));
  if (shown.length === 0) return null;
  const position = index < shown.length ? index : 0;
  const current = shown[position];
  const dismiss = () => {
    setDismissed((ids) => [...ids, current.id]);
    // The next one takes this place; after the last, back to the first.
    setIndex(position + 1 < shown.length ? position : 0);
  };
  return (
    <div
      role="status"
      data-slot="broadcast-banner"
      data-type={current.type}
      className={cn("flex items-center gap-3 px-4 py-2 text-sm", TONES[current.type] ?? "bg-indigo-700 text-white")}
    >
      <p className="min-w-0 flex-1">
        <span className="font-bold [font-variant:small-caps]">{current.title}</span>
        <span aria-hidden="true"> • </span>
        <span>{current.message}</span>
      </p>
      {shown.length > 1 && (
        <span className="shrink-0 text-xs font-semibold tabular-nums">
          {position + 1} / {shown.length}
        </span>
      )}
      <button type="button" aria-label="Dismiss announcement" onClick={dismiss} className="shrink-0 rounded p-1 hover:bg-black/10">
        <XIcon aria-hidden="true" className="size-4" />
      </button>
    </div>
  );
}
