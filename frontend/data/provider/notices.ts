/** The provider's toasts: texts and how long each stays up. */
import { toast } from "sonner";
import { toastTiming } from "@/foundation/ui";

export const NOTICES = {
  becameWriter: { text: "This tab can now save changes.", duration: 5000 },
  promotionFailed: { text: "Couldn't reconnect this tab to the local database. Please reload the page.", duration: 15000 },
  readOnlyWriteBlocked: {
    text: "This tab is read-only because Kelvora is already open in another tab or window.",
    duration: 8000,
  },
  saveFailed: { text: "Unable to save local data - your device may be low on storage.", duration: 10000 },
  takeoverFailed: { text: "Couldn't take over as the writer tab. Try closing the other window manually.", duration: 8000 },
  resetFailed: {
    text: "Could not clear the local database, so nothing was reset. Close any other Kelvora tabs and try again.",
    duration: 10000,
  },
} as const;

type Notice = (typeof NOTICES)[keyof typeof NOTICES];

export function showSuccess(notice: Notice): void {
  toast.success(notice.text, toastTiming(notice.duration));
}

export function showError(notice: Notice): void {
  toast.error(notice.text, toastTiming(notice.duration));
}

/** The read-only refusal toast shows at most once in this many milliseconds. */
export const READ_ONLY_NOTICE_INTERVAL_MS = 10_000;

/** A gate that opens at most once per interval, measured from the last time it opened. */
export function createIntervalGate(intervalMs: number, now: () => number = Date.now): () => boolean {
  let last = Number.NEGATIVE_INFINITY;
  return () => {
    const time = now();
    if (time - last < intervalMs) return false;
    last = time;
    return true;
  };
}
