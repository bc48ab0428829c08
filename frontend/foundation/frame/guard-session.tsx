"use client";

// What the page guard needs to know of the session. The session provider supplies it; without
// one, nobody is signed in and guarded pages render nothing.
import { createContext, useContext } from "react";

export interface GuardSession {
  isAuthenticated: boolean;
  isAdmin: boolean;
  canManageStockBatch: boolean;
  role: string | null;
  hasPermission: (permission: string) => boolean;
}

const SIGNED_OUT: GuardSession = {
  isAuthenticated: false,
  isAdmin: false,
  canManageStockBatch: false,
  role: null,
  hasPermission: () => false,
};

export const GuardSessionContext = createContext<GuardSession>(SIGNED_OUT);

export function useGuardSession(): GuardSession {
  return useContext(GuardSessionContext);
}
