"use client";

/** Gives the cloud account screens the session's user and link actions and the active store. */
import { useMemo, type ReactNode } from "react";
import { CloudAccountContext, type CloudAccountValue } from "@/sync/account/cloud-account-context";
import { useAuth } from "../session/auth-provider";
import { useStore } from "./store-provider";

export function CloudAccountProvider({ children }: { children: ReactNode }) {
  const { user, isCloudLinked, isImpersonating, linkCloudAccount, linkWithRelinkCode } = useAuth();
  const { activeStoreId, storeProfile } = useStore();
  const storeEmail = typeof storeProfile?.email === "string" && storeProfile.email ? storeProfile.email : null;
  const value = useMemo<CloudAccountValue>(
    () => ({ user, isCloudLinked, isImpersonating, linkCloudAccount, linkWithRelinkCode, activeStoreId, storeEmail }),
    [user, isCloudLinked, isImpersonating, linkCloudAccount, linkWithRelinkCode, activeStoreId, storeEmail],
  );
  return <CloudAccountContext.Provider value={value}>{children}</CloudAccountContext.Provider>;
}
