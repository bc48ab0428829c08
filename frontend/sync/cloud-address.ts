// Where the cloud API lives and the bearer token that opens it.
import { API_BASE_URL } from "../foundation/build/constants";
import { readRaw } from "../foundation/storage/browser-storage";
import { STORAGE_KEYS } from "../foundation/storage/keys";
import { getAuthToken } from "../foundation/storage/named-keys";

/** The API base URL: the stored override `kelvo_api_url` when set, else the build setting. */
export function getBaseURL(): string {
  const override = readRaw(STORAGE_KEYS.apiUrl)?.trim();
  return (override || API_BASE_URL).replace(/\/+$/, "");
}

/** The stored bearer token, or null. */
export function getToken(): string | null {
  return getAuthToken();
}
