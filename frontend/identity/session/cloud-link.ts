/**
 * Linking this till to the account's cloud service: with the owner's e-mail and password, or with a
 * single-use re-link code. It stores the cloud token that sync needs.
 */
import { setStoredUser } from "@/foundation/storage/named-keys";
import { apiClient, setToken, withNetworkRetry } from "@/sync";
import type { LinkResult } from "@/sync/account/cloud-account-context";
import { clearImpersonatedSession } from "../session-storage";
import { getSessionUser, setSessionUser, useSessionStore } from "./session-store";

function failure(error: unknown): LinkResult {
  return { success: false, message: error instanceof Error && error.message ? error.message : "Failed to connect to cloud" };
}

/** Keeps the token, marks the device linked and ends any support hand-over. */
function storeLink(token: string, email?: string): void {
  setToken(token);
  clearImpersonatedSession();
  useSessionStore.setState({ isCloudLinked: true, isImpersonating: false });
  const user = getSessionUser();
  if (user && email) {
    const updated = { ...user, email };
    setSessionUser(updated);
    setStoredUser(updated);
  }
}

export async function linkCloudAccount(email: string, password: string): Promise<LinkResult> {
  const given = email.trim();
  const user = getSessionUser();
  if (user?.email && user.email.toLowerCase() !== given.toLowerCase()) {
    return { success: false, message: `Account mismatch. This device is already linked to ${user.email}. Please use that account.` };
  }
  try {
    const answer = await withNetworkRetry(() => apiClient.login(given, password));
    if (!answer?.token) return { success: false, message: "Invalid credentials" };
    storeLink(answer.token, given);
    return { success: true, message: "Cloud account linked successfully!" };
  } catch (error) {
    return failure(error);
  }
}

export async function linkWithRelinkCode(code: string): Promise<LinkResult> {
  try {
    const answer = await apiClient.consumeRelinkCode(code.trim().toUpperCase());
    if (!answer?.token) return { success: false, message: "Invalid or expired code." };
    storeLink(answer.token);
    return { success: true, message: "Till re-linked to Kelvora Cloud!" };
  } catch (error) {
    return failure(error);
  }
}

const CLOUD_LINK = { linkCloudAccount, linkWithRelinkCode } as const;

/** The link actions `AuthProvider` hands out through `useAuth`. */
export function useCloudLink(): typeof CLOUD_LINK {
  return CLOUD_LINK;
}
