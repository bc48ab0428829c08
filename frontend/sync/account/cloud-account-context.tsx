"use client";

/**
 * What the cloud account screens need from the session and the active store: the signed-in user,
 * whether the device is linked, the link actions, and the store. The session's provider supplies
 * it; the screens read it through `useCloudAccount`.
 */
import { createContext, useContext } from "react";

/** The answer of a link attempt; `message` is shown either way. */
export interface LinkResult {
  success: boolean;
  message: string;
}

export interface CloudAccountUser {
  id: string;
  username: string;
  email?: string;
  role: string;
  first_name?: string;
  last_name?: string;
}

export interface CloudAccountValue {
  user: CloudAccountUser | null;
  isCloudLinked: boolean;
  isImpersonating: boolean;
  linkCloudAccount(email: string, password: string): Promise<LinkResult>;
  linkWithRelinkCode(code: string): Promise<LinkResult>;
  activeStoreId: string | null;
  /** The store profile's e-mail, or null. */
  storeEmail: string | null;
}

export const CloudAccountContext = createContext<CloudAccountValue | null>(null);

export function useCloudAccount(): CloudAccountValue {
  const value = useContext(CloudAccountContext);
  if (!value) throw new Error("useCloudAccount must be used within a CloudAccountContext provider");
  return value;
}
