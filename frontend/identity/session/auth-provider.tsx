"use client";

/**
 * The session of this window for every screen: the signed-in user, the sign-in actions and the
 * permission flags from the user's group. It reads its first state once the page is live, seeds the
 * store's permission groups for each user who signs in and keeps the user's group current.
 */
import { createContext, useContext, useEffect, useMemo, type ReactNode } from "react";
import { APP_EVENTS, onAppEvent } from "@/foundation/events/app-events";
import { GuardSessionContext, type GuardSession } from "@/foundation/frame/guard-session";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { ensurePermissionGroupsSeeded, getUserPermissionGroup } from "../permissions/groups";
import { hasPermission, type UserPermissionGroup } from "../permissions/has-permission";
import type { SessionUser } from "../session-storage";
import type { LinkResult } from "@/sync/account/cloud-account-context";
import { useCloudLink } from "./cloud-link";
import { changePin, loginFromHandoff, logout, verifyPin, type PinChangeResult } from "./session-actions";
import { login } from "./sign-in";
import { startSessionFromStorage, useSessionStore } from "./session-store";

export interface AuthContextValue {
  user: SessionUser | null;
  isHydrated: boolean;
  login(identifier: string, pin?: string): Promise<boolean>;
  loginFromHandoff(user: Record<string, unknown>): Promise<void>;
  logout(): Promise<void>;
  isAuthenticated: boolean;
  isAdmin: boolean;
  canManageStockBatch: boolean;
  canProcessSales: boolean;
  canViewAllActivity: boolean;
  permissionGroup: UserPermissionGroup | null;
  changePin(current: string, next: string): Promise<PinChangeResult>;
  verifyPin(pin: string): Promise<boolean>;
  linkCloudAccount(email: string, password: string): Promise<LinkResult>;
  linkWithRelinkCode(code: string): Promise<LinkResult>;
  isCloudLinked: boolean;
  isImpersonating: boolean;
  isInspecting: boolean;
}

const AuthContext = createContext<AuthContextValue | null>(null);

export function useAuth(): AuthContextValue {
  const value = useContext(AuthContext);
  if (!value) throw new Error("useAuth must be used within an AuthProvider");
  return value;
}

/** Loads the user's group; a group that arrives after the user changed is dropped. */
async function loadPermissionGroup(userId: string): Promise<void> {
  let group: UserPermissionGroup | null = null;
  try {
    group = await getUserPermissionGroup(userId);
  } catch (error) {
    console.error("Failed to load the user's permission group", error);
  }
  if (useSessionStore.getState().user?.id !== userId) return;
  useSessionStore.setState({ permissionGroup: group, permissionGroupLoadedFor: userId });
}

function useSessionStart(hydrated: boolean): void {
  useEffect(() => {
    if (!hydrated) return;
    startSessionFromStorage();
    const linked = (isCloudLinked: boolean) => () => useSessionStore.setState({ isCloudLinked });
    const offSet = onAppEvent(APP_EVENTS.authTokenSet, linked(true));
    const offCleared = onAppEvent(APP_EVENTS.authTokenCleared, linked(false));
    return () => {
      offSet();
      offCleared();
    };
  }, [hydrated]);
}

function usePermissionGroupOf(userId: string | null): void {
  useEffect(() => {
    if (!userId) return;
    let live = true;
    void ensurePermissionGroupsSeeded()
      .catch(() => undefined)
      .then(() => (live ? loadPermissionGroup(userId) : undefined));
    const offSync = onAppEvent(APP_EVENTS.syncCompleted, () => void loadPermissionGroup(userId));
    return () => {
      live = false;
      offSync();
    };
  }, [userId]);
}

export function AuthProvider({ children }: { children: ReactNode }) {
  const hydrated = useHydrated();
  useSessionStart(hydrated);
  const state = useSessionStore();
  const user = hydrated ? state.user : null;
  usePermissionGroupOf(user?.id ?? null);
  const { linkCloudAccount, linkWithRelinkCode } = useCloudLink();

  const group = user && state.permissionGroupLoadedFor === user.id ? state.permissionGroup : null;
  const groupResolved = user !== null && state.permissionGroupLoadedFor === user.id;

  const value = useMemo<AuthContextValue>(() => {
    const holds = (key: string) => hasPermission(user, group, key);
    return {
      user,
      isHydrated: hydrated,
      login,
      loginFromHandoff,
      logout,
      isAuthenticated: user !== null,
      isAdmin: holds("manage_staff"),
      canManageStockBatch: holds("manage_products"),
      canProcessSales: holds("process_sales"),
      canViewAllActivity: holds("view_activity_log"),
      permissionGroup: group,
      changePin,
      verifyPin,
      linkCloudAccount,
      linkWithRelinkCode,
      isCloudLinked: hydrated && state.isCloudLinked,
      isImpersonating: hydrated && state.isImpersonating,
      isInspecting: hydrated && state.isInspecting,
    };
  }, [user, group, hydrated, state.isCloudLinked, state.isImpersonating, state.isInspecting, linkCloudAccount, linkWithRelinkCode]);

  // The page guard decides only once the user's group is known, so a page is never shown and
  // then taken away again.
  const guard = useMemo<GuardSession>(
    () => ({
      isAuthenticated: groupResolved,
      isAdmin: value.isAdmin,
      canManageStockBatch: value.canManageStockBatch,
      role: user?.role ?? null,
      hasPermission: (permission) => hasPermission(user, group, permission),
    }),
    [groupResolved, value.isAdmin, value.canManageStockBatch, user, group],
  );

  return (
    <AuthContext.Provider value={value}>
      <GuardSessionContext.Provider value={guard}>{children}</GuardSessionContext.Provider>
    </AuthContext.Provider>
  );
}
