// Test-only page of the cloud account screens against the stand-in. The test stores the API
// address, the token and the signed-in user before the page loads; the query string picks the
// active store, the store's e-mail and whether a support session is active.
import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import { APP_EVENTS, onAppEvent } from "../../../frontend/foundation/events/app-events";
import { createQueryClient } from "../../../frontend/foundation/query/query-client";
import { getStoredUser } from "../../../frontend/foundation/storage/named-keys";
import { apiClient, getToken, withNetworkRetry } from "../../../frontend/sync";
import { CloudAccountContext, type CloudAccountUser, type CloudAccountValue, type LinkResult } from "../../../frontend/sync/account/cloud-account-context";
import { CloudLinkDialog } from "../../../frontend/sync/account/cloud-link-dialog";
import { PersonalInfoCard } from "../../../frontend/sync/account/personal-info-card";
import { SessionsCard } from "../../../frontend/sync/account/sessions-card";
import { FleetOverview } from "../../../frontend/sync/fleet/fleet-overview";

const params = new URLSearchParams(location.search);

// The page's stand-in for the session's link actions: sign in, store the token, say so.
async function link(attempt: () => Promise<{ token?: string }>, linked: string, refused: string): Promise<LinkResult> {
  try {
    const answer = await attempt();
    if (!answer.token) return { success: false, message: refused };
    apiClient.setToken(answer.token);
    return { success: true, message: linked };
  } catch (error) {
    return { success: false, message: (error instanceof Error && error.message) || "Failed to connect to cloud" };
  }
}

function Page() {
  const [linked, setLinked] = useState(() => getToken() !== null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [successes, setSuccesses] = useState(0);
  useEffect(() => {
    const offSet = onAppEvent(APP_EVENTS.authTokenSet, () => setLinked(true));
    const offCleared = onAppEvent(APP_EVENTS.authTokenCleared, () => setLinked(false));
    return () => {
      offSet();
      offCleared();
    };
  }, []);
  const value: CloudAccountValue = {
    user: getStoredUser<CloudAccountUser>(),
    isCloudLinked: linked,
    isImpersonating: params.get("impersonating") === "1",
    activeStoreId: params.get("store"),
    storeEmail: params.get("storeEmail"),
    linkCloudAccount: (email, password) => link(() => withNetworkRetry(() => apiClient.login(email, password)), "Cloud account linked successfully!", "Invalid credentials"),
    linkWithRelinkCode: (code) => link(() => apiClient.consumeRelinkCode(code.trim().toUpperCase()), "Till re-linked to Kelvora Cloud!", "Invalid or expired code."),
  };
  const view = params.get("view");
  return (
    <CloudAccountContext.Provider value={value}>
      <main className="grid gap-6 p-6">
        <h1 className="text-xl font-semibold">Cloud account</h1>
        {view === "link" && (
          <>
            <button type="button" onClick={() => setDialogOpen(true)}>
              Link cloud
            </button>
            <output data-testid="link-successes">{successes}</output>
            <CloudLinkDialog open={dialogOpen} onOpenChange={setDialogOpen} onSuccess={() => setSuccesses((count) => count + 1)} />
          </>
        )}
        {view === "sessions" && <SessionsCard />}
        {view === "profile" && <PersonalInfoCard />}
        {view === "fleet" && <FleetOverview />}
      </main>
      <Toaster />
    </CloudAccountContext.Provider>
  );
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <QueryClientProvider client={createQueryClient()}>
      <Page />
    </QueryClientProvider>
  </StrictMode>,
);
