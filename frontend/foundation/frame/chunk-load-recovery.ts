// Recovery from failed script loads: after a deployment an open page may ask for chunks that no
// longer exist. Each build may reload once per device; a second failure is a real crash.
import { readRaw, writeRaw } from "../storage/browser-storage";
import { STORAGE_KEYS } from "../storage/keys";
import { errorText } from "./error-text";

const CHUNK_LOAD_MESSAGES = [
  /Loading (CSS )?chunk [\w.-]+ failed/i,
  /Failed to fetch dynamically imported module/i,
  /Importing a module script failed/i,
  /error loading dynamically imported module/i,
  /Unexpected token '<'/i,
];

// A page payload answered with HTML fails JSON parsing with "Unexpected token '<'" too; that is
// not a missing chunk, and reloading would not help.
const NOT_A_CHUNK_LOAD = /is not valid JSON/i;

export function isChunkLoadError(error: unknown): boolean {
  if (error === null || error === undefined) return false;
  const message = errorText(error);
  return CHUNK_LOAD_MESSAGES.some((pattern) => pattern.test(message)) && !NOT_A_CHUNK_LOAD.test(message);
}

/** True the first time per build stamp on this device (and whenever storage is unusable). */
export function shouldReloadForChunkError(buildSha: string): boolean {
  const key = `${STORAGE_KEYS.chunkReloadGuard}:${buildSha}`;
  if (readRaw(key) !== null) return false;
  writeRaw(key, new Date().toISOString());
  return true;
}
