// The cloud bearer token: a module-level copy beside `auth_token` in browser storage, its issue
// time, the host's mirror, and the silent refresh. The token itself is never logged or shown.
import { emitAppEvent, APP_EVENTS } from "../foundation/events/app-events";
import { clearMirroredAuthToken, mirrorAuthToken } from "../foundation/host/app-commands";
import {
  clearAuthToken,
  clearAuthTokenIssuedAt,
  getAuthToken,
  setAuthToken,
  setAuthTokenIssuedAt,
} from "../foundation/storage/named-keys";

export type RefreshOutcome = "refreshed" | "unconfirmed" | "confirmed-invalid";

const REFRESH_THRESHOLD_MS = 604_800_000;
const REFRESH_TIMEOUT_MS = 5_000;

let tokenCopy: string | null = getAuthToken();
let pendingRefresh: Promise<RefreshOutcome> | null = null;

/** A token older than this is refreshed before the next request: 7 days. */
export function getRefreshThreshold(): number {
  return REFRESH_THRESHOLD_MS;
}

export function getToken(): string | null {
  tokenCopy ??= getAuthToken();
  return tokenCopy;
}

/** Stores the token, stamps its issue time, tells the window and hands the token to the host. */
export function setToken(token: string): void {
  tokenCopy = token;
  setAuthToken(token);
  setAuthTokenIssuedAt(Date.now());
  emitAppEvent(APP_EVENTS.authTokenSet);
  void mirrorAuthToken(token);
}

export function clearToken(): void {
  tokenCopy = null;
  clearAuthToken();
  clearAuthTokenIssuedAt();
  emitAppEvent(APP_EVENTS.authTokenCleared);
  void clearMirroredAuthToken();
}

async function refreshOnce(baseURL: string): Promise<RefreshOutcome> {
  const token = getToken();
  if (!token) return "unconfirmed";
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), REFRESH_TIMEOUT_MS);
  try {
    const response = await fetch(`${baseURL}/refresh`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Accept: "application/json", Authorization: `Bearer ${token}` },
      signal: abort.signal,
    });
    if (response.ok) {
      const answer = (await response.json().catch(() => null)) as { token?: unknown } | null;
      if (typeof answer?.token === "string" && answer.token !== "") {
        setToken(answer.token);
        return "refreshed";
      }
      return "unconfirmed";
    }
    if (response.status === 401) {
      clearToken();
      return "confirmed-invalid";
    }
    console.error(`Silent token refresh got non-auth failure status ${response.status}; keeping existing token`);
    return "unconfirmed";
  } catch (error) {
    console.error("Silent token refresh failed:", error instanceof Error ? error.message : error);
    return "unconfirmed";
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Asks the cloud for a fresh token. Single-flight: callers that arrive while a refresh runs get
 * the same outcome. Only a 401 removes the token, so an offline till keeps its link.
 */
export function refreshTokenSilently(baseURL: string): Promise<RefreshOutcome> {
  pendingRefresh ??= refreshOnce(baseURL).finally(() => {
    pendingRefresh = null;
  });
  return pendingRefresh;
}

/** Drops the copy so the next read goes to storage; for tests, which start each case fresh. */
export function resetTokenMemory(): void {
  tokenCopy = null;
  pendingRefresh = null;
}
