/** Sign-out, the support hand-over sign-in, PIN change and PIN check of the signed-in user. */
import { logAction } from "@/data/writes";
import { clearQueryCache } from "@/foundation/query/query-client";
import { clearStoredUser } from "@/foundation/storage/named-keys";
import { clearLocalDrafts } from "@/stock/local-drafts";
import { useAutoLockStore } from "../auto-lock";
import { endAdminTillSession } from "../admin-till-client";
import { endTillInspectionSession, getTillInspectionSession } from "../inspection-session";
import { needsPinRehash, pinMatches } from "../pin-hash";
import {
  clearImpersonatedSession,
  clearSessionAuthenticated,
  markSessionAuthenticated,
  storeImpersonatedUser,
  type SessionUser,
} from "../session-storage";
import { getUserPin, migrateLegacyPinToHash, updateUserPin } from "../users";
import { getSessionUser, setSessionUser, useSessionStore } from "./session-store";

/** The record the support hand-over brings, as a session user. */
function handoffSessionUser(record: Record<string, unknown>): SessionUser {
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  const user: SessionUser = {
    id: text(record.id),
    first_name: text(record.first_name),
    last_name: text(record.last_name),
    username: text(record.username),
    role: text(record.role) || "staff",
  };
  if (text(record.email)) user.email = text(record.email);
  if (text(record.store_id)) user.store_id = text(record.store_id);
  return user;
}

/** Opens a store user's session for a support agent; no audit row, no recent-user tile. */
export async function loginFromHandoff(record: Record<string, unknown>): Promise<void> {
  const user = handoffSessionUser(record);
  await clearQueryCache();
  setSessionUser(user);
  storeImpersonatedUser(user);
  useSessionStore.setState({ isImpersonating: true });
  markSessionAuthenticated();
  useAutoLockStore.getState().unlock();
}

/** Signs out, ending an inspection in the cloud too; the cloud token and the recent-user tiles stay. */
export async function logout(): Promise<void> {
  const user = getSessionUser();
  if (user) void logAction("LOGOUT", "users", user.id, { username: user.username }).catch(() => undefined);
  setSessionUser(null);
  const inspection = getTillInspectionSession();
  if (inspection) await endAdminTillSession(inspection.sessionId, "signed_out");
  endTillInspectionSession();
  useSessionStore.setState({ isInspecting: false });
  clearStoredUser();
  clearSessionAuthenticated();
  await clearLocalDrafts({ preserveStoreAudit: true });
  clearImpersonatedSession();
  useSessionStore.setState({ isImpersonating: false });
  await clearQueryCache();
}

export interface PinChangeResult {
  success: boolean;
  message: string;
}

export async function changePin(current: string, next: string): Promise<PinChangeResult> {
  const user = getSessionUser();
  if (!user) return { success: false, message: "Not authenticated" };
  try {
    const stored = await getUserPin(user.id);
    if (!stored) return { success: false, message: "User not found" };
    if (!(await pinMatches(current, stored))) return { success: false, message: "Current PIN is incorrect" };
    await updateUserPin(user.id, next);
    await logAction("PIN_CHANGED", "users", user.id, { username: user.username }).catch(() => undefined);
    return { success: true, message: "PIN updated successfully" };
  } catch {
    return { success: false, message: "Database error" };
  }
}

/** True only for the signed-in user's own PIN; a matching plain PIN is re-stored hashed. */
export async function verifyPin(pin: string): Promise<boolean> {
  const user = getSessionUser();
  if (!user) return false;
  let stored: string | null;
  try {
    stored = await getUserPin(user.id);
  } catch {
    return false;
  }
  if (!(await pinMatches(pin, stored))) return false;
  if (needsPinRehash(stored)) void migrateLegacyPinToHash(user.id, pin);
  return true;
}
