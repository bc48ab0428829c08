/**
 * PIN sign-in across every store held on the device, with the per-identifier lockout, the cloud
 * catch-up before a refusal, the cloud password for e-mail identifiers and the bootstrap admin of
 * an empty device.
 */
import { setActiveStoreId } from "@/data/db";
import { logAction } from "@/data/writes";
import { BOOTSTRAP_ADMIN_PIN_HASH } from "@/foundation/build/constants";
import { clearQueryCache } from "@/foundation/query/query-client";
import { getAuthToken, setStoredActiveStoreId, setStoredUser } from "@/foundation/storage/named-keys";
import { clearLocalDrafts } from "@/stock/local-drafts";
import { apiClient, setToken, type CloudUser } from "@/sync";
import { isSyncing, sync, SYNC_IN_PROGRESS_ERROR } from "@/sync/sync-run";
import { requestAdminTillSession, shouldAttemptAdminTillLogin } from "../admin-till-client";
import { useAutoLockStore } from "../auto-lock";
import { OFFLINE_MESSAGE, startTillInspectionSession, TILL_CODE_LENGTH, UNIFORM_REJECTION } from "../inspection-session";
import { checkLoginLockout, formatLockoutRemaining, recordLoginFailure, recordLoginSuccess } from "../lockout";
import { migrateLegacyPinToHash, createDefaultAdmin, getTotalUserCount, getUsersByUsernameOrEmail, type UserRow } from "../users";
import { needsPinRehash, pinMatches } from "../pin-hash";
import { clearImpersonatedSession, markSessionAuthenticated, rememberRecentUser, type SessionUser } from "../session-storage";
import { getSessionUser, setSessionUser, useSessionStore } from "./session-store";

export const MULTI_STORE_MATCH_MESSAGE =
  "This username and PIN match staff at more than one store on this device. Contact your admin to use a unique username, or sign in from a device scoped to a single store.";
export const OFFLINE_CLOUD_PASSWORD_MESSAGE =
  "Offline: To sign in with a cloud password, connect to the internet. Otherwise, enter your 4-digit PIN.";
export const DEFAULT_ADMIN_ID = "default-admin";

const CATCH_UP_GAP_MS = 10_000;
const CATCH_UP_POLL_MS = 150;
const CATCH_UP_WAIT_MS = 8_000;

/** The user last signed in on this window, so that a different user's sign-in clears the drafts. */
let previousUserId: string | null = null;
let lastCatchUpAt = 0;

function isOnline(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

/** Sign-in audit rows never hold up or fail the sign-in. */
function auditQuietly(action: string, recordId: string, details: Record<string, unknown>): void {
  void logAction(action, "users", recordId, details).catch(() => undefined);
}

export function toSessionUser(row: UserRow, identifier: string): SessionUser {
  const user: SessionUser = {
    id: row.id,
    first_name: row.first_name ?? "",
    last_name: row.last_name ?? "",
    username: row.username ?? "",
    role: row.role ?? "staff",
  };
  const email = row.email ?? (identifier.includes("@") ? identifier : null);
  if (email) user.email = email;
  if (row.store_id) user.store_id = row.store_id;
  return user;
}

async function pinCandidates(matches: UserRow[], pin: string): Promise<UserRow[]> {
  const candidates: UserRow[] = [];
  for (const match of matches) if (await pinMatches(pin, match.pin)) candidates.push(match);
  return candidates;
}

/** Runs a sync so a PIN changed on another till counts here; at most once per 10 s per window. */
async function catchUpWithCloud(): Promise<boolean> {
  if (!getAuthToken() || !isOnline() || Date.now() - lastCatchUpAt <= CATCH_UP_GAP_MS) return false;
  lastCatchUpAt = Date.now();
  const result = await sync();
  if (result.error === SYNC_IN_PROGRESS_ERROR) {
    const deadline = Date.now() + CATCH_UP_WAIT_MS;
    while (isSyncing() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, CATCH_UP_POLL_MS));
  }
  return true;
}

/** The cloud's answer to an e-mail and password; any failure counts as no answer. */
async function cloudPasswordSignIn(email: string, password: string): Promise<{ token: string; user: CloudUser } | null> {
  try {
    const answer = await apiClient.login(email, password);
    return answer?.token && answer.user ? { token: answer.token, user: answer.user } : null;
  } catch {
    return null;
  }
}

/**
 * The account the cloud answered with, for a device that holds no local account of that e-mail.
 * Without a role in the answer the user is plain `staff`, who holds no permission.
 */
function userFromCloudAnswer(cloud: CloudUser, identifier: string): UserRow {
  const [first, ...rest] = (typeof cloud.name === "string" ? cloud.name : "").trim().split(/\s+/).filter(Boolean);
  return {
    id: String(cloud.id),
    first_name: first ?? "User",
    last_name: rest.join(" "),
    username: identifier.split("@")[0],
    email: typeof cloud.email === "string" && cloud.email ? cloud.email : identifier,
    pin: null,
    role: typeof cloud.role === "string" && cloud.role ? cloud.role : "staff",
    store_id: null,
    is_active: 1,
    auto_lock_duration: null,
    permission_group_id: null,
  };
}

/** The session steps shared by every successful sign-in. */
function finishSignIn(user: SessionUser, identifier: string, options: { track: boolean }): void {
  setSessionUser(user, { track: options.track });
  setStoredUser(user);
  markSessionAuthenticated();
  useAutoLockStore.getState().unlock();
  clearImpersonatedSession();
  useSessionStore.setState({ isImpersonating: false });
  rememberRecentUser(user);
  previousUserId = user.id;
  auditQuietly("LOGIN", user.id, { username: user.username });
  recordLoginSuccess(identifier);
}

async function signInUser(row: UserRow, identifier: string): Promise<void> {
  const user = toSessionUser(row, identifier);
  if (user.store_id) {
    setActiveStoreId(user.store_id);
    setStoredActiveStoreId(user.store_id);
  }
  await clearQueryCache();
  const before = previousUserId ?? getSessionUser()?.id ?? null;
  if (before !== null && before !== user.id) await clearLocalDrafts({ preserveStoreAudit: true });
  finishSignIn(user, identifier, { track: true });
}

async function signInBootstrapAdmin(identifier: string): Promise<boolean> {
  if ((await getTotalUserCount()) > 0) {
    auditQuietly("LOGIN_FAILED", identifier, { username: identifier, reason: "default_admin_blocked_users_exist" });
    return false;
  }
  const admin = { id: DEFAULT_ADMIN_ID, first_name: "Default", last_name: "Admin", username: "admin", role: "admin" };
  try {
    await createDefaultAdmin({ ...admin, pin: BOOTSTRAP_ADMIN_PIN_HASH });
  } catch (error) {
    console.error("Failed to persist default admin", error);
  }
  finishSignIn(admin, identifier, { track: false });
  return true;
}

const TILL_CODE = new RegExp(`^\\d{${TILL_CODE_LENGTH}}$`);

/**
 * Opens an admin till inspection; no session user is set. Every refusal of the cloud reads the same
 * and counts against the identifier's lockout.
 */
async function startInspection(identifier: string, code: string): Promise<true> {
  if (!isOnline()) throw new Error(OFFLINE_MESSAGE);
  const session = await requestAdminTillSession(identifier, code);
  if (!session) {
    recordLoginFailure(identifier);
    throw new Error(UNIFORM_REJECTION);
  }
  clearImpersonatedSession();
  startTillInspectionSession(session);
  useSessionStore.setState({ isInspecting: true, isImpersonating: false });
  return true;
}

/**
 * Signs in with a 4-digit PIN (or, for an e-mail, the cloud password or a 12-digit inspection
 * code). True on success, false on a plain refusal; throws the texts a sign-in screen shows
 * (lockout, offline, refused code, several stores). A call without a secret signs nobody in.
 */
export async function login(identifier: string, pin?: string): Promise<boolean> {
  const u = identifier.trim();
  if (!pin) return false;
  const lockout = checkLoginLockout(u);
  if (lockout.locked) throw new Error(`Too many failed attempts. Try again in ${formatLockoutRemaining(lockout.remainingMs)}.`);

  let matches = await getUsersByUsernameOrEmail(u);
  if (TILL_CODE.test(pin) && shouldAttemptAdminTillLogin(u, matches.length)) return startInspection(u, pin);
  let candidates = await pinCandidates(matches, pin);

  if (candidates.length === 0 && (await catchUpWithCloud())) {
    matches = await getUsersByUsernameOrEmail(u);
    candidates = await pinCandidates(matches, pin);
  }
  let cloudChosen: UserRow | null = null;
  if (candidates.length === 0 && u.includes("@")) {
    if (!isOnline()) {
      if (pin.length > 4) throw new Error(OFFLINE_CLOUD_PASSWORD_MESSAGE);
    } else {
      const answer = await cloudPasswordSignIn(u, pin);
      if (answer) {
        setToken(answer.token);
        void sync().catch(() => undefined);
        matches = await getUsersByUsernameOrEmail(u);
        cloudChosen = matches[0] ?? userFromCloudAnswer(answer.user, u);
      }
    }
  }
  if (cloudChosen) {
    await signInUser(cloudChosen, u);
    return true;
  }

  const chosen = candidates[0];
  if (chosen || matches.length > 0) {
    if (candidates.length > 1) {
      const storeIds = candidates.map((candidate) => candidate.store_id ?? "").join(",");
      auditQuietly("LOGIN_FAILED", u, { username: u, reason: "ambiguous_multi_store_match", matchedStoreIds: storeIds });
      recordLoginFailure(u);
      throw new Error(MULTI_STORE_MATCH_MESSAGE);
    }
    if (!chosen) {
      auditQuietly("LOGIN_FAILED", u, { username: u, reason: "invalid_pin" });
      recordLoginFailure(u);
      return false;
    }
    if (needsPinRehash(chosen.pin)) void migrateLegacyPinToHash(chosen.id, pin);
    await signInUser(chosen, u);
    return true;
  }

  if (u.toLowerCase() === "admin" && (await pinMatches(pin, BOOTSTRAP_ADMIN_PIN_HASH))) return signInBootstrapAdmin(u);

  recordLoginFailure(u);
  return false;
}

/**
 * The first-run cloud restore's sign-in, right after its own cloud sign-in stored `token`: signs in
 * the first active account with that e-mail. Nothing happens unless that token is the stored one.
 */
export async function signInAfterCloudRestore(email: string, token: string): Promise<boolean> {
  const u = email.trim();
  if (!u.includes("@") || !token || getAuthToken() !== token) return false;
  const [first] = await getUsersByUsernameOrEmail(u);
  if (!first) return false;
  await signInUser(first, u);
  return true;
}
