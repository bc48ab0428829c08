// The device's identity as the cloud sees it: a stable id, created once, and a readable label.
import { isDesktopHost } from "../foundation/host/bridge";
import { readRaw, writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";

function newDeviceId(): string {
  return `KLV-${Math.random().toString(36).slice(2, 11).toUpperCase()}`;
}

/** The id stored under `kelvo_device_id`, created on first call and never changed. */
export function getDeviceId(): string {
  const stored = readRaw(STORAGE_KEYS.deviceId);
  if (stored) return stored;
  const id = newDeviceId();
  writeRaw(STORAGE_KEYS.deviceId, id);
  return id;
}

const OPERATING_SYSTEMS: [RegExp, string][] = [
  [/android/i, "Android"],
  [/iphone|ipad|ipod/i, "iOS"],
  [/windows/i, "Windows"],
  [/mac os x/i, "macOS"],
  [/linux/i, "Linux"],
];

const BROWSERS: [RegExp, string][] = [
  [/edg\//i, "Edge"],
  [/opr\/|opera/i, "Opera"],
  [/chrome\//i, "Chrome"],
  [/firefox\//i, "Firefox"],
  [/safari\//i, "Safari"],
];

function firstMatch(text: string, table: [RegExp, string][], fallback: string): string {
  return table.find(([pattern]) => pattern.test(text))?.[1] ?? fallback;
}

/** "Desktop App (Linux)" under a host, "Chrome on Linux" in a browser. */
export function getDeviceLabel(): string {
  if (typeof navigator === "undefined") return "Unknown device";
  const agent = navigator.userAgent ?? "";
  const os = firstMatch(agent, OPERATING_SYSTEMS, "an unknown OS");
  if (isDesktopHost()) return `Desktop App (${os})`;
  return `${firstMatch(agent, BROWSERS, "a browser")} on ${os}`;
}
