/**
 * The one client of the cloud API. Every call joins the base URL with an endpoint path, sends
 * JSON with the bearer token, keeps the token fresh (a proactive refresh after 7 days, one
 * refresh and repeat on a 401), records the call in the diagnostics ring with secrets masked,
 * reports unexpected failures as client error telemetry, and throws an `ApiError` carrying the
 * status when the server answers with a failure. Network failures are rethrown as they come.
 */
import { addLogToBuffer } from "../foundation/crash-log/api-log-buffer";
import { sanitizePayload } from "../foundation/crash-log/sanitize";
import { reportClientError } from "../foundation/crash-log/telemetry";
import { getAuthTokenIssuedAt } from "../foundation/storage/named-keys";
import { ApiError, apiErrorFrom, failureMessage } from "./api-error";
import { getBaseURL, setBaseURL } from "./cloud-address";
import type {
  CloudMessage,
  CloudProfile,
  CloudSession,
  CloudStore,
  FleetStats,
  ProfileUpdate,
  RelinkCode,
  TokenAnswer,
} from "./cloud-types";
import { deviceHeaders, getDeviceId } from "./device-identity";
import { clearToken, getRefreshThreshold, getToken, refreshTokenSilently, setToken } from "./token-store";

const TELEMETRY_PATH = "/logs/client-error";
const EXPECTED_REFUSALS = new Set([401, 410]);
const BODY_END_LENGTH = 120;

type Json = Record<string, unknown>;

let nextLogId = 1;

function log(type: "request" | "response" | "error", fields: Json): void {
  addLogToBuffer({ id: nextLogId++, type, timestamp: new Date().toISOString(), ...fields });
}

const isOnline = () => typeof navigator === "undefined" || navigator.onLine !== false;

function mustRefreshFirst(path: string): boolean {
  if (path.includes("/login") || path.includes("/refresh")) return false;
  const issuedAt = getAuthTokenIssuedAt();
  return issuedAt !== null && isOnline() && Date.now() - issuedAt > getRefreshThreshold();
}

function headersOf(init: RequestInit, token: string | null): Record<string, string> {
  const headers: Record<string, string> = { "Content-Type": "application/json", Accept: "application/json" };
  if (token) headers.Authorization = `Bearer ${token}`;
  const given = init.headers instanceof Headers ? Object.fromEntries(init.headers.entries()) : Object.fromEntries(Object.entries(init.headers ?? {}));
  // The caller's headers override ours, whatever their spelling.
  for (const name of Object.keys(given)) {
    for (const ours of Object.keys(headers)) if (ours.toLowerCase() === name.toLowerCase()) delete headers[ours];
  }
  return Object.assign(headers, given);
}

function nonJsonError(url: string, response: Response, text: string | null, parseError: unknown): Error {
  const contentType = response.headers.get("content-type") ?? "unknown";
  const errorName = parseError instanceof Error ? parseError.name : "Error";
  const details =
    text === null
      ? "body unreadable"
      : `${new TextEncoder().encode(text).length} bytes, starts ${JSON.stringify(text.slice(0, BODY_END_LENGTH))}, ends ${JSON.stringify(text.slice(-BODY_END_LENGTH))}`;
  return new Error(`Expected JSON from ${url} but got a non-JSON ${response.status} response (content-type: ${contentType}, ${errorName}, ${details})`);
}

async function parseAnswer(url: string, response: Response): Promise<unknown> {
  let text: string;
  try {
    text = await response.text();
  } catch (readError) {
    throw nonJsonError(url, response, null, readError);
  }
  try {
    return JSON.parse(text);
  } catch (parseError) {
    throw nonJsonError(url, response, text, parseError);
  }
}

async function failureBody(response: Response): Promise<Json> {
  try {
    const body: unknown = await response.json();
    return body !== null && typeof body === "object" && !Array.isArray(body) ? (body as Json) : {};
  } catch {
    return {};
  }
}

const json = (body: unknown): string => JSON.stringify(body);

function withQuery(path: string, query: Record<string, string | undefined>): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(query)) if (value !== undefined) params.set(name, value);
  const text = params.toString();
  return text ? `${path}?${text}` : path;
}

function syncQuery(path: string, manual?: boolean, setup?: boolean): string {
  return withQuery(path, { manual: manual ? "1" : undefined, setup: setup ? "1" : undefined });
}

function syncHeaders(runId?: string | null, storeId?: string | null): Record<string, string> {
  const headers = deviceHeaders(storeId);
  if (runId) headers["X-Sync-Run-Id"] = runId;
  return headers;
}

export class ApiClient {
  getBaseURL(): string {
    return getBaseURL();
  }

  setBaseURL(url: string): void {
    setBaseURL(url);
  }

  setToken(token: string): void {
    setToken(token);
  }

  clearToken(): void {
    clearToken();
  }

  /** The one request routine: the parsed JSON answer, or a thrown error (see the file's head). */
  async request<T = unknown>(path: string, init: RequestInit = {}, isRetry = false): Promise<T> {
    const baseURL = getBaseURL();
    if (mustRefreshFirst(path)) await refreshTokenSilently(baseURL);

    const url = `${baseURL}${path}`;
    const method = (init.method ?? "GET").toUpperCase();
    const token = getToken();
    const headers = headersOf(init, token);
    const body = sanitizePayload(init.body);
    const reportable = !url.includes(TELEMETRY_PATH);
    log("request", { method, url, body });
    const started = Date.now();

    try {
      const response = await fetch(url, { ...init, method, headers });
      const duration = Date.now() - started;
      if (!response.ok) {
        const answer = await failureBody(response);
        const status = response.status;
        const message = failureMessage(answer, status);
        const safeAnswer = sanitizePayload(answer);
        log("error", { method, url, status, duration, message, body: safeAnswer });
        const line = `[API Error] ${method} ${url} - Status: ${status} - ${message}`;
        if (EXPECTED_REFUSALS.has(status)) console.warn(line);
        else console.error(line);
        if (!EXPECTED_REFUSALS.has(status) && reportable) {
          reportClientError(method, url, status, message || "Request failed", { body: safeAnswer, duration }, baseURL, token);
        }
        if (status === 401) {
          if (path.includes("/login") || path.includes("/refresh") || isRetry) {
            clearToken();
          } else {
            // A request that went out with an older token than the current one was refused before
            // another caller's refresh landed: it repeats with the new token without a second refresh.
            const current = getToken();
            const outcome = current && current !== token ? "refreshed" : await refreshTokenSilently(baseURL);
            // "confirmed-invalid": the refresh has removed the token itself; "unconfirmed" keeps it.
            if (outcome === "refreshed") return await this.request<T>(path, init, true);
          }
        }
        throw apiErrorFrom(answer, status);
      }
      const answer = await parseAnswer(url, response);
      log("response", { method, url, status: response.status, duration, body: sanitizePayload(answer) });
      return answer as T;
    } catch (error) {
      if (error instanceof ApiError) {
        if (EXPECTED_REFUSALS.has(error.status)) console.warn("API request refused:", error.message);
        throw error;
      }
      const message = error instanceof Error && error.message ? error.message : "Network Error";
      log("error", { method, url, status: 0, duration: Date.now() - started, message });
      if (reportable) reportClientError(method, url, 0, message, { duration: Date.now() - started }, baseURL, token);
      console.error("API request failed:", message);
      throw error;
    }
  }

  private post<T>(path: string, body?: unknown, headers?: Record<string, string>): Promise<T> {
    return this.request<T>(path, { method: "POST", body: body === undefined ? undefined : json(body), headers });
  }

  login(email: string, password: string): Promise<TokenAnswer> {
    return this.post("/login", { email, password, device_name: "Client App", device_id: getDeviceId() }, deviceHeaders());
  }

  register(data: Json): Promise<TokenAnswer> {
    return this.post("/register", { ...data, device_id: getDeviceId() }, deviceHeaders());
  }

  getProfile(): Promise<CloudProfile> {
    return this.request("/user");
  }

  updateProfile(data: ProfileUpdate): Promise<CloudMessage> {
    return this.post("/profile/update", data);
  }

  getSessions(): Promise<CloudSession[]> {
    return this.request("/sessions");
  }

  revokeSession(id: string): Promise<CloudMessage> {
    return this.request(`/sessions/${encodeURIComponent(id)}`, { method: "DELETE" });
  }

  revokeAllSessions(): Promise<CloudMessage> {
    return this.post("/sessions/revoke-all");
  }

  generateRelinkCode(storeId: string): Promise<RelinkCode> {
    return this.post("/app/relink-code", { store_id: storeId });
  }

  consumeRelinkCode(code: string): Promise<TokenAnswer> {
    return this.post("/app/relink-code/consume", { code }, deviceHeaders());
  }

  consumeHandoffCode(code: string): Promise<TokenAnswer> {
    return this.post("/auth/handoff/consume", { code });
  }

  pushChanges<T = unknown>(batch: unknown, manual?: boolean, setup?: boolean, runId?: string | null, storeId?: string | null): Promise<T> {
    return this.post(syncQuery("/app/sync/push", manual, setup), batch, syncHeaders(runId, storeId));
  }

  pullChanges<T = unknown>(request: unknown, manual?: boolean, setup?: boolean, runId?: string | null, storeId?: string | null): Promise<T> {
    return this.post(syncQuery("/app/sync/pull", manual, setup), request, syncHeaders(runId, storeId));
  }

  /** The store's row counts on the server; `storeId` goes out as `X-Store-Id` (else the stored active store). */
  getSyncCounts<T = { success?: boolean; counts?: Record<string, number> }>(storeId?: string | null): Promise<T> {
    return this.request("/app/sync/counts", { headers: deviceHeaders(storeId) });
  }

  getPeerSyncFreshness<T = unknown>(): Promise<T> {
    return this.request("/app/sync/peer-freshness", { headers: deviceHeaders() });
  }

  reconcileStockQuantities<T = { reconciled?: number; checked?: number; movements?: unknown }>(
    body: { batches: { id: string; quantity: number }[] },
    storeId?: string | null,
  ): Promise<T> {
    return this.post("/app/sync/reconcile-quantities", body, deviceHeaders(storeId));
  }

  async getSystemConfig<T = unknown>(key: string): Promise<T> {
    const answer = await this.request<{ data?: T }>(`/system-configs/${encodeURIComponent(key)}`);
    return answer?.data as T;
  }

  getStores(): Promise<CloudStore[]> {
    return this.request("/stores");
  }

  checkStoreSlug(slug: string, ignoreId?: string): Promise<{ available?: boolean; slug?: string }> {
    return this.request(withQuery("/stores/check-slug", { slug, ignore_id: ignoreId }));
  }

  createStore(data: Json): Promise<CloudStore> {
    return this.post("/stores", data);
  }

  updateStore(id: string, data: Json): Promise<CloudStore> {
    return this.request(`/stores/${encodeURIComponent(id)}`, { method: "PUT", body: json(data) });
  }

  deleteStore(id: string): Promise<CloudMessage> {
    return this.request(`/stores/${encodeURIComponent(id)}`, { method: "DELETE" });
  }

  getPaymentBanks<T = unknown>(storeId: string, country: string): Promise<T> {
    return this.request(withQuery(`/stores/${encodeURIComponent(storeId)}/payment-banks`, { country }));
  }

  resolvePaymentAccount<T = unknown>(storeId: string, data: Json): Promise<T> {
    return this.post(`/stores/${encodeURIComponent(storeId)}/payment-account/resolve`, data);
  }

  createPaymentAccount<T = unknown>(storeId: string, data: Json): Promise<T> {
    return this.post(`/stores/${encodeURIComponent(storeId)}/payment-account`, data);
  }

  getFleetStats(): Promise<FleetStats> {
    return this.request("/dashboard/stats");
  }

  sendEndOfDaySummary(): Promise<CloudMessage> {
    return this.post("/dashboard/send-summary");
  }

  getWidgetSnapshot<T = unknown>(): Promise<T> {
    return this.request("/dashboard/widget-snapshot");
  }

  getAccountManager<T = unknown>(): Promise<T> {
    return this.request("/account-manager");
  }

  getNotifications<T = unknown>(): Promise<T> {
    return this.request("/alerts");
  }

  markNotificationRead<T = unknown>(id: string): Promise<T> {
    return this.post(`/alerts/${encodeURIComponent(id)}/read`);
  }

  /** Sends the store as `X-Store-ID` (this spelling) and no other device header. */
  getBroadcasts<T = unknown>(storeId?: string | null): Promise<T> {
    return this.request("/announcements", storeId ? { headers: { "X-Store-ID": storeId } } : {});
  }

  getOnlineOrders<T = unknown>(): Promise<T> {
    return this.request("/app/online-orders");
  }

  fulfillOnlineOrder<T = unknown>(id: string): Promise<T> {
    return this.post(`/app/online-orders/${encodeURIComponent(id)}/fulfill`, { status: "fulfilled", payment_confirmed: true });
  }

  resetData(type: string, password: string): Promise<CloudMessage> {
    return this.post("/dashboard/reset", { type, password });
  }

  requestAccountDeletion(data: Json): Promise<CloudMessage> {
    return this.post("/profile/request-deletion", data);
  }

  cancelAccountDeletion(): Promise<CloudMessage> {
    return this.post("/profile/cancel-deletion");
  }
}

/** The window's one client, created when first imported. */
export const apiClient = new ApiClient();
