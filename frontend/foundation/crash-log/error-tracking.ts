// The error-tracking client: off unless the build names its address. Window-level errors reach it
// only through `logCrash`, so its own global handlers are left out.
import * as Tracker from "@sentry/browser";
import { ERROR_TRACKING_DSN } from "../build/constants";

let enabled = false;

export function initErrorTracking(dsn: string = ERROR_TRACKING_DSN): void {
  if (enabled || !dsn || typeof window === "undefined") return;
  Tracker.init({
    dsn,
    environment: "production",
    sampleRate: 1,
    tracesSampleRate: 0,
    integrations: (defaults) => defaults.filter((integration) => integration.name !== "GlobalHandlers"),
  });
  enabled = true;
}

export function isErrorTrackingEnabled(): boolean {
  return enabled;
}

export function trackError(error: Error, tags: Record<string, string>, extra: Record<string, unknown>): void {
  if (!enabled) return;
  Tracker.captureException(error, { tags, extra });
}

export function trackBreadcrumb(category: string, message: string, data: Record<string, unknown>): void {
  if (!enabled) return;
  Tracker.addBreadcrumb({ category, level: "info", message, data });
}

export function trackNavigation(to: string): void {
  if (!enabled) return;
  Tracker.addBreadcrumb({ category: "navigation", data: { to } });
}

export function setTrackedUser(user: { id: string; username?: string; role?: string } | null): void {
  if (!enabled) return;
  Tracker.setUser(user);
}

export function setTrackedTags(tags: Record<string, string>): void {
  if (!enabled) return;
  Tracker.setTags(tags);
}
