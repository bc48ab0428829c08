// The device's identity as the cloud sees it: a stable id, created once, and a readable label.
import { APP_VERSION, BUILD_SHA } from "../foundation/build/constants";
import { isDesktopHost } from "../foundation/host/bridge";
import { readRaw, writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";
import { getStoredActiveStoreId, getStoredUser } from "../foundation/storage/named-keys";

const ID_ALPHABET = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

function newDeviceId(): string {
  const random = crypto.getRandomValues(new Uint8Array(9));
  return `KLV-${Array.from(random, (byte) => ID_ALPHABET[byte % ID_ALPHABET.length]).join("")}`;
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

/**
 * The headers that tell the cloud which till, build and signed-in user a call comes from.
 * `X-Store-Id` is the given store, else the stored active store; it and `X-Acting-User-Id` are
 * left out when there is none.
 */
export function deviceHeaders(storeId?: string | null): Record<string, string> {
  const headers: Record<string, string> = {};
  const store = storeId || getStoredActiveStoreId();
  if (store) headers["X-Store-Id"] = store;
  headers["X-Device-Id"] = getDeviceId();
  headers["X-Device-Label"] = getDeviceLabel();
  headers["X-App-Version"] = APP_VERSION;
  headers["X-Build-Sha"] = BUILD_SHA;
  const userId = getStoredUser<{ id?: unknown }>()?.id;
  if ((typeof userId === "string" && userId !== "") || typeof userId === "number") headers["X-Acting-User-Id"] = String(userId);
  return headers;
}
