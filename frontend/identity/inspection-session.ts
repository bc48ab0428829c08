/**
 * The admin till-inspection session: a read-only, time-limited session without a local account,
 * kept in session storage so that it ends with the browser session. While it lives, the record
 * writes refuse every write.
 */
import { readJson, removeKey, writeJson } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { registerInspectionSessionCheck } from "@/data/writes";

export const IDLE_TIMEOUT_MS = 1_200_000;
export const IDLE_WARNING_MS = 120_000;
export const TILL_CODE_LENGTH = 12;
export const OFFLINE_MESSAGE = "Admin access needs an internet connection.";
export const UNIFORM_REJECTION = "Wrong password.";
export { READ_ONLY_REFUSAL_MESSAGE } from "@/data/writes";

export interface TillInspectionSession {
  admin: { email: string; [field: string]: unknown };
  sessionId: string;
  hardExpiresAt: string;
  idleExpiresAt: string;
  storeId: string | null;
  deviceId: string;
}

function timeOf(text: unknown): number {
  const ms = typeof text === "string" ? Date.parse(text) : NaN;
  return Number.isFinite(ms) ? ms : 0;
}

function expiryOf(session: TillInspectionSession): number {
  return Math.min(timeOf(session.idleExpiresAt), timeOf(session.hardExpiresAt));
}

export function startTillInspectionSession(record: TillInspectionSession): void {
  writeJson(STORAGE_KEYS.tillInspection, record);
}

/** The stored session while it parses, has an id and has not expired; else null. */
export function getTillInspectionSession(): TillInspectionSession | null {
  const session = readJson<TillInspectionSession | null>(STORAGE_KEYS.tillInspection, null);
  if (!session || typeof session !== "object" || typeof session.sessionId !== "string" || !session.sessionId) return null;
  return expiryOf(session) > Date.now() ? session : null;
}

export function isTillInspectionSession(): boolean {
  return getTillInspectionSession() !== null;
}

export function msUntilInspectionExpiry(): number | null {
  const session = getTillInspectionSession();
  return session ? expiryOf(session) - Date.now() : null;
}

export function extendTillInspectionSession(): void {
  const session = getTillInspectionSession();
  if (!session) return;
  startTillInspectionSession({ ...session, idleExpiresAt: new Date(Date.now() + IDLE_TIMEOUT_MS).toISOString() });
}

export function endTillInspectionSession(): void {
  removeKey(STORAGE_KEYS.tillInspection);
}

registerInspectionSessionCheck(isTillInspectionSession);
