// Raw access to browser storage that never throws: storage may be missing (pre-rendering), or
// refuse every call (private mode, quota). Keys of the registry pick their area themselves;
// owners of keys outside it pass the area.
import { SESSION_STORAGE_KEYS } from "./keys";

export type StorageArea = "local" | "session";

function areaOf(key: string, area?: StorageArea): StorageArea {
  return area ?? (SESSION_STORAGE_KEYS.has(key) ? "session" : "local");
}

function storageFor(area: StorageArea): Storage | null {
  try {
    if (typeof window === "undefined") return null;
    return area === "session" ? window.sessionStorage : window.localStorage;
  } catch {
    return null;
  }
}

/** The stored text, or null when absent, when storage is missing or when the read throws. */
export function readRaw(key: string, area?: StorageArea): string | null {
  try {
    return storageFor(areaOf(key, area))?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeRaw(key: string, value: string, area?: StorageArea): void {
  const storage = storageFor(areaOf(key, area));
  if (!storage) return;
  try {
    storage.setItem(key, value);
  } catch (error) {
    console.error(`Failed to persist ${key}`, error);
  }
}

export function removeKey(key: string, area?: StorageArea): void {
  try {
    storageFor(areaOf(key, area))?.removeItem(key);
  } catch {
    // Nothing to undo: a key that cannot be removed reads as before.
  }
}

/** The parsed value, or `fallback` when the key is absent or its text is not valid JSON. */
export function readJson<T>(key: string, fallback: T, area?: StorageArea): T {
  const text = readRaw(key, area);
  if (text === null) return fallback;
  try {
    return JSON.parse(text) as T;
  } catch (error) {
    console.error(`Failed to parse ${key} from storage`, error);
    return fallback;
  }
}

export function writeJson(key: string, value: unknown, area?: StorageArea): void {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch (error) {
    console.error(`Failed to persist ${key}`, error);
    return;
  }
  writeRaw(key, text, area);
}
