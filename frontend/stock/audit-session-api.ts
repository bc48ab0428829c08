/**
 * The cloud calls of the shared count session. They go straight to the API base URL with the
 * client's headers (token, device and acting user); a 409 is a lease conflict carrying the
 * session as the cloud holds it, any other failed status a request error.
 */
import { getBaseURL } from "@/sync/cloud-address";
import { deviceHeaders, getDeviceId, getDeviceLabel } from "@/sync/device-identity";
import { getToken } from "@/sync/token-store";

export interface AuditSessionItem {
  product_id: string;
  system_quantity: number;
  counted_quantity: number | null;
  cost_price: number | null;
  counted_cost_price: number | null;
  selling_price: number | null;
  counted_selling_price: number | null;
  counted: boolean;
  notes: string | null;
  counted_at: string | null;
}

export interface AuditSession {
  id: string;
  status: string;
  submitted_stock_audit_id?: string | null;
  active_till_id?: string | null;
  active_till_name?: string | null;
  counted_items_count?: number;
  total_items_count?: number;
  last_synced_at?: string | null;
  lease_version: number;
  lease_expires_at?: string | null;
  store_id?: string | null;
  items?: AuditSessionItem[];
}

export class AuditSessionConflictError extends Error {
  readonly conflict = true;
  readonly statusCode = 409;
  constructor(
    message: string,
    readonly session: AuditSession | null,
  ) {
    super(message);
    this.name = "AuditSessionConflictError";
  }
}

export class AuditSessionRequestError extends Error {
  constructor(
    message: string,
    readonly statusCode: number,
  ) {
    super(message);
    this.name = "AuditSessionRequestError";
  }
}

type Json = Record<string, unknown>;

async function answerBody(response: Response): Promise<Json> {
  try {
    const body: unknown = await response.json();
    return body !== null && typeof body === "object" && !Array.isArray(body) ? (body as Json) : {};
  } catch {
    return {};
  }
}

const sessionOf = (value: unknown): AuditSession | null => (value !== null && typeof value === "object" ? (value as AuditSession) : null);

async function call<T>(path: string, { method = "POST", body, storeId }: { method?: string; body?: Json; storeId?: string | null } = {}): Promise<T> {
  const headers: Record<string, string> = { "Content-Type": "application/json", Accept: "application/json" };
  const token = getToken();
  if (token) headers.Authorization = `Bearer ${token}`;
  Object.assign(headers, deviceHeaders(storeId));
  const response = await fetch(`${getBaseURL()}${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const answer = await answerBody(response);
  const message = typeof answer.message === "string" && answer.message ? answer.message : null;
  if (response.status === 409) throw new AuditSessionConflictError(message ?? "Audit session conflict or superseded lease.", sessionOf(answer.session));
  if (!response.ok) throw new AuditSessionRequestError(message ?? `Audit session API error (${response.status})`, response.status);
  return answer as T;
}

const sessionPath = (id: string, action: string) => `/app/audit-sessions/${encodeURIComponent(id)}/${action}`;

/** `storeId`, where a call takes one, goes out as `X-Store-Id` in place of the stored active store. */
export async function fetchActiveAuditSession(includeItems = true, storeId?: string | null): Promise<AuditSession | null> {
  const answer = await call<{ session?: unknown }>(`/app/audit-sessions/active?include_items=${includeItems ? 1 : 0}`, { method: "GET", storeId });
  return sessionOf(answer.session);
}

export async function startAuditSession(body: { items: AuditSessionItem[] }, storeId?: string | null): Promise<AuditSession | null> {
  return sessionOf((await call<{ session?: unknown }>("/app/audit-sessions", { body: { ...body }, storeId })).session);
}

export function heartbeatAuditSession(id: string, leaseVersion: number, storeId?: string | null): Promise<{ lease_expires_at?: string | null; lease_version?: number }> {
  return call(sessionPath(id, "heartbeat"), { body: { till_id: getDeviceId(), lease_version: leaseVersion }, storeId });
}

export function syncAuditSessionItems(id: string, leaseVersion: number, items: AuditSessionItem[], storeId?: string | null): Promise<{ last_synced_at?: string | null }> {
  return call(sessionPath(id, "sync-items"), { body: { till_id: getDeviceId(), lease_version: leaseVersion, items }, storeId });
}

export async function takeoverAuditSession(id: string, reason?: string | null, storeId?: string | null): Promise<AuditSession | null> {
  const answer = await call<{ session?: unknown }>(sessionPath(id, "takeover"), { body: { till_id: getDeviceId(), till_name: getDeviceLabel(), reason: reason ?? null }, storeId });
  return sessionOf(answer.session);
}

export async function completeAuditSession(id: string, leaseVersion: number, stockAuditId: string | null, storeId: string | null): Promise<void> {
  await call(sessionPath(id, "complete"), { body: { till_id: getDeviceId(), lease_version: leaseVersion, submitted_stock_audit_id: stockAuditId }, storeId });
}

export async function abandonAuditSession(id: string, reason: string, leaseVersion: number | null | undefined, storeId: string | null): Promise<void> {
  const body: Json = { reason };
  if (typeof leaseVersion === "number") Object.assign(body, { till_id: getDeviceId(), lease_version: leaseVersion });
  await call(sessionPath(id, "abandon"), { body, storeId });
}
