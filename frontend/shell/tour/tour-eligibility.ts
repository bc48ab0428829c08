/** Whether this device still owes its user the first-run tour: not finished or skipped, not snoozed. */
import { readRaw, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";

export const TOUR_COMPLETED_KEY = STORAGE_KEYS.tourCompleted;
export const TOUR_SNOOZED_UNTIL_KEY = STORAGE_KEYS.tourSnoozedUntil;
export const TOUR_SNOOZE_MS = 86_400_000;

export function isTourEligible(now: number = Date.now()): boolean {
  try {
    if (readRaw(TOUR_COMPLETED_KEY) !== null) return false;
    const snoozed = readRaw(TOUR_SNOOZED_UNTIL_KEY);
    if (snoozed !== null && /^\d+$/.test(snoozed.trim()) && Number(snoozed) > now) return false;
    return true;
  } catch {
    return false;
  }
}

export function markTourCompleted(): void {
  writeRaw(TOUR_COMPLETED_KEY, "true");
}

export function snoozeTour(now: number = Date.now()): void {
  writeRaw(TOUR_SNOOZED_UNTIL_KEY, String(now + TOUR_SNOOZE_MS));
}
