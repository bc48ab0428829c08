// Where the cloud API lives. The base URL is read once, on first use, from the device's override
// `kelvo_api_url` or else the build setting, and stays until `setBaseURL` replaces it.
import { API_BASE_URL } from "../foundation/build/constants";
import { readRaw, removeKey, writeRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";

let baseURL: string | null = null;

function isLoopbackHost(hostname: string): boolean {
  if (hostname === "localhost" || hostname === "[::1]") return true;
  const octets = hostname.split(".");
  return octets.length === 4 && octets[0] === "127" && octets.every((part) => /^\d{1,3}$/.test(part) && Number(part) <= 255);
}

/**
 * True for an address the bearer token may go to: https anywhere, plain http only on this
 * machine (localhost, 127.0.0.0/8, [::1]), so an override can never send the token over the
 * network in the clear.
 */
export function isAcceptableApiUrl(url: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  if (parsed.username || parsed.password) return false;
  if (parsed.protocol === "https:") return true;
  return parsed.protocol === "http:" && isLoopbackHost(parsed.hostname);
}

function normalise(url: string): string {
  return url.trim().replace(/\/+$/, "");
}

function initialBaseURL(): string {
  const override = readRaw(STORAGE_KEYS.apiUrl)?.trim();
  if (override) {
    if (isAcceptableApiUrl(override)) return normalise(override);
    console.warn("Ignoring the stored API address: it must be https, or http on this machine.");
  }
  return API_BASE_URL;
}

/** The API base URL, ending in `/api/v1`. */
export function getBaseURL(): string {
  baseURL ??= initialBaseURL();
  return baseURL;
}

/**
 * Replaces the base URL and stores it as the device's override; an empty value removes the
 * override and returns to the build setting. An address that fails `isAcceptableApiUrl` is
 * refused with an error and changes nothing.
 */
export function setBaseURL(url: string): void {
  const trimmed = url.trim();
  if (trimmed === "") {
    removeKey(STORAGE_KEYS.apiUrl);
    baseURL = API_BASE_URL;
    return;
  }
  if (!isAcceptableApiUrl(trimmed)) throw new Error("The API address must use https, or http on this machine.");
  writeRaw(STORAGE_KEYS.apiUrl, trimmed);
  baseURL = normalise(trimmed);
}

/** Forgets the base URL read, so the next use reads storage again; for tests, which start fresh. */
export function resetCloudAddressMemory(): void {
  baseURL = null;
}
