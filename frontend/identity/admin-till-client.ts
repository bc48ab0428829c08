/**
 * The cloud side of an admin till inspection: plain JSON posts to the API base URL, without the
 * till's bearer token (the administrator is not the till's account), each given 15 s. Failures
 * never throw: the callers read them as "no session", "no clock" or nothing at all.
 */
import { getStoredActiveStoreId } from "@/foundation/storage/named-keys";
import { getBaseURL, getDeviceId } from "@/sync";
import { IDLE_TIMEOUT_MS, type TillInspectionSession } from "./inspection-session";

const REQUEST_TIMEOUT_MS = 15_000;
const COMPLETE_EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]{2,}$/;

type Json = Record<string, unknown>;

function timeoutSignal(): AbortSignal | undefined {
  return typeof AbortSignal !== "undefined" && typeof AbortSignal.timeout === "function" ? AbortSignal.timeout(REQUEST_TIMEOUT_MS) : undefined;
}

/** The parsed answer of a 2xx reply, else null (network failure, time-out, refusal, no JSON). */
async function post(path: string, body: Json): Promise<Json | null> {
  try {
    const response = await fetch(`${getBaseURL()}${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Accept: "application/json" },
      body: JSON.stringify(body),
      cache: "no-store",
      signal: timeoutSignal(),
    });
    if (!response.ok) return null;
    const answer: unknown = await response.json();
    return answer !== null && typeof answer === "object" && !Array.isArray(answer) ? (answer as Json) : null;
  } catch {
    return null;
  }
}

/** The inspection session the cloud grants for this e-mail and code, or null. */
export async function requestAdminTillSession(email: string, code: string): Promise<TillInspectionSession | null> {
  const requestedAt = Date.now();
  const storeId = getStoredActiveStoreId();
  const deviceId = getDeviceId();
  const answer = await post("/app/admin-till-session", { email: email.trim(), code, store_id: storeId, device_id: deviceId });
  if (!answer || typeof answer.session_id !== "string" || !answer.session_id) return null;
  const expiresIn = Number(answer.expires_in);
  const admin = answer.admin !== null && typeof answer.admin === "object" ? (answer.admin as Json) : {};
  return {
    admin: { ...admin, email: typeof admin.email === "string" && admin.email ? admin.email : email.trim() },
    sessionId: answer.session_id,
    hardExpiresAt: new Date(requestedAt + (Number.isFinite(expiresIn) ? expiresIn : 0) * 1000).toISOString(),
    idleExpiresAt: new Date(requestedAt + IDLE_TIMEOUT_MS).toISOString(),
    storeId,
    deviceId,
  };
}

/** The cloud's clock while it still knows the session, else null. */
export async function readInspectionServerClock(sessionId: string): Promise<Date | null> {
  const answer = await post("/app/admin-till-session/server-time", { session_id: sessionId });
  const time = typeof answer?.timestamp === "string" || typeof answer?.timestamp === "number" ? new Date(answer.timestamp) : null;
  return time && Number.isFinite(time.getTime()) ? time : null;
}

export async function endAdminTillSession(sessionId: string, reason = "signed_out"): Promise<void> {
  await post("/app/admin-till-session/end", { session_id: sessionId, reason });
}

/**
 * The end request as a beacon, which outlives the page. Sent as text: a beacon typed as JSON is
 * refused by the browser for a cross-origin address; the cloud reads the body as JSON either way.
 */
export function beaconAdminTillSessionEnd(sessionId: string): void {
  if (typeof navigator === "undefined" || typeof navigator.sendBeacon !== "function") return;
  try {
    navigator.sendBeacon(`${getBaseURL()}/app/admin-till-session/end`, JSON.stringify({ session_id: sessionId, reason: "closed" }));
  } catch {
    // The page is closing: nothing is left to tell.
  }
}

export function looksLikeCompleteEmail(text: string): boolean {
  return COMPLETE_EMAIL.test(text.trim());
}

/** An inspection is tried only for an e-mail that no account on this device has. */
export function shouldAttemptAdminTillLogin(identifier: string, localMatchCount: number): boolean {
  return localMatchCount === 0 && looksLikeCompleteEmail(identifier);
}
