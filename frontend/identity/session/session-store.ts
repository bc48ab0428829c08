/**
 * Who is signed in on this window: the session user, the flags around it and the user's permission
 * group. The sign-in actions write it; `AuthProvider` reads it into `useAuth`.
 */
import { create } from "zustand";
import { setCurrentUser } from "@/data/db";
import { setTrackedUser } from "@/foundation/crash-log";
import { getAuthToken } from "@/foundation/storage/named-keys";
import { mirrorAuthToken } from "@/foundation/host/app-commands";
import type { UserPermissionGroup } from "../permissions/has-permission";
import { isTillInspectionSession } from "../inspection-session";
import { isImpersonatedSession, readImpersonatedUser, readSavedUser, type SessionUser } from "../session-storage";

export interface SessionState {
  user: SessionUser | null;
  /** The first state has been read from storage (after hydration). */
  started: boolean;
  isCloudLinked: boolean;
  isImpersonating: boolean;
  isInspecting: boolean;
  permissionGroup: UserPermissionGroup | null;
  /** The user id whose group has been looked up (found or not); null until then. */
  permissionGroupLoadedFor: string | null;
}

const INITIAL: SessionState = {
  user: null,
  started: false,
  isCloudLinked: false,
  isImpersonating: false,
  isInspecting: false,
  permissionGroup: null,
  permissionGroupLoadedFor: null,
};

export const useSessionStore = create<SessionState>()(() => INITIAL);

export function getSessionUser(): SessionUser | null {
  return useSessionStore.getState().user;
}

/** Sets the signed-in user in the window, the database core and the error-tracking client. */
export function setSessionUser(user: SessionUser | null, options: { track?: boolean } = {}): void {
  useSessionStore.setState((state) =>
    state.user?.id === user?.id ? { user } : { user, permissionGroup: null, permissionGroupLoadedFor: null },
  );
  setCurrentUser(user ? { id: user.id } : null);
  if (options.track !== false) setTrackedUser(user ? { id: user.id, username: user.username, role: user.role } : null);
}

/**
 * Reads the first state once: a support hand-over record wins over the stored user. Only a stored
 * (not hand-over) user becomes the database core's current user here.
 */
export function startSessionFromStorage(): void {
  if (useSessionStore.getState().started) return;
  const impersonated = readImpersonatedUser();
  const user = impersonated ?? readSavedUser();
  const token = getAuthToken();
  useSessionStore.setState({
    started: true,
    user,
    isCloudLinked: token !== null,
    isImpersonating: isImpersonatedSession(),
    isInspecting: isTillInspectionSession(),
    permissionGroup: null,
    permissionGroupLoadedFor: null,
  });
  if (user && !impersonated) setCurrentUser({ id: user.id });
  if (token) void mirrorAuthToken(token).catch((error) => console.error("Failed to mirror the cloud token to the host", error));
}

/** Back to the state before the start, for a new page or a test. */
export function resetSessionStore(): void {
  useSessionStore.setState(INITIAL, true);
  setCurrentUser(null);
}
