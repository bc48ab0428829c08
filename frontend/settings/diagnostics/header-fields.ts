/**
 * The facts about this device that head the diagnostics panel and its report, and the panel's age
 * texts. Ages are whole units, rounded down.
 */
import { APP_VERSION, BUILD_SHA } from "@/foundation/build/constants";
import { isDesktopHost } from "@/foundation/host/bridge";
import { getLastSyncTime } from "@/foundation/storage/named-keys";
import { getDeviceId, getDeviceLabel } from "@/sync/device-identity";
import type { ReportHeader } from "@/sync/diagnostics";

const MINUTE = 60_000;
const HOUR = 3_600_000;
const DAY = 86_400_000;

export function deviceHeaderFields(store: { name?: string | null; id?: string | null }): ReportHeader {
  const userAgent = typeof navigator !== "undefined" && navigator.userAgent ? navigator.userAgent : "unknown";
  return {
    Device: `${getDeviceLabel()} (${getDeviceId()})`,
    Build: `${APP_VERSION} \u00b7 ${BUILD_SHA}`,
    Store: `${store.name || "unknown"} (${store.id || "unknown"})`,
    "Last sync": getLastSyncTime()?.toISOString() ?? "never",
    Online: typeof navigator !== "undefined" && navigator.onLine ? "yes" : "no",
    Platform: `${isDesktopHost() ? "desktop" : "web"} \u00b7 ${userAgent}`,
  };
}

function elapsed(text: string | null | undefined, now: number): number | null {
  if (!text) return null;
  const at = Date.parse(text);
  return Number.isFinite(at) ? Math.max(0, now - at) : null;
}

/** How long ago a point in time was: "just now", "<m>m ago", "<h>h ago", "<d>d ago", or "unknown". */
export function ageText(text: string | null | undefined, now: number = Date.now()): string {
  const ms = elapsed(text, now);
  if (ms === null) return "unknown";
  if (ms < MINUTE) return "just now";
  if (ms < HOUR) return `${Math.floor(ms / MINUTE)}m ago`;
  if (ms < 48 * HOUR) return `${Math.floor(ms / HOUR)}h ago`;
  return `${Math.floor(ms / DAY)}d ago`;
}

/** How long ago a pull window last synced: "never", "unknown", "under an hour ago", "<h>h ago" or "<d>d ago". */
export function windowAgeText(text: string | null | undefined, now: number = Date.now()): string {
  if (!text) return "never";
  const ms = elapsed(text, now);
  if (ms === null) return "unknown";
  if (ms < HOUR) return "under an hour ago";
  if (ms < 48 * HOUR) return `${Math.floor(ms / HOUR)}h ago`;
  return `${Math.floor(ms / DAY)}d ago`;
}
