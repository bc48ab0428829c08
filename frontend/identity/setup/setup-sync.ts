/**
 * The first sync of a device joining a cloud store. The screen moves on as soon as the pull has
 * brought the setup-critical tables (staff and stores): the user is signed in, or sent to make a
 * local administrator when the cloud holds no staff, while the rest keeps syncing behind them.
 */
import { toast } from "sonner";
import { getAuthToken } from "@/foundation/storage/named-keys";
import { sync, type SyncResult } from "@/sync/sync-run";
import { signInAfterCloudRestore } from "../session/sign-in";
import { getLocalStores, getTotalUserCount } from "../store/store-reads";

export type LocalStore = { id: string; name: string | null };

export interface SetupSyncView {
  progress(percent: number, text: string): void;
  /** The device's stores are in but nobody to sign in: on to the local administrator. */
  noAccounts(localStores: LocalStore[]): void;
  /** Navigation after the sign-in: /dashboard when someone is signed in, else /login. */
  leave(path: "/dashboard" | "/login"): void;
  /** Back to the cloud sign-in step. */
  failed(): void;
  refreshDevice(): Promise<void>;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

async function afterSetupTables(email: string | null, token: string | null, view: SetupSyncView): Promise<void> {
  view.progress(80, "Verifying account...");
  const users = await getTotalUserCount();
  if (users === 0) {
    const localStores = await getLocalStores();
    view.progress(80, "No account data found");
    toast.warning("Synchronization finished, but no staff accounts were found. Let's set up your local account.");
    await wait(1500);
    view.noAccounts(localStores);
    return;
  }
  view.progress(100, "Signing you in...");
  // The cloud password was just accepted for this e-mail, so its first active account signs in without a PIN.
  const signedIn = email !== null && token !== null && (await signInAfterCloudRestore(email, token));
  if (signedIn) toast.success("Account ready! The rest of your data will keep syncing in the background.");
  else toast.success(`${users} accounts recovered. Please log in.`);
  await view.refreshDevice();
  await wait(800);
  view.leave(signedIn ? "/dashboard" : "/login");
}

/**
 * Runs the setup sync; never throws, and resolves once both the sync and the step after the staff
 * arrived are done. `email` is the one of this setup's cloud sign-in, if any.
 */
export async function runSetupSync(email: string | null, view: SetupSyncView): Promise<void> {
  const token = getAuthToken();
  view.progress(0, "Initializing sync...");
  view.progress(10, "Connecting to cloud storage...");
  await wait(800);
  view.progress(30, "Preparing data migration...");

  let moved: Promise<void> | null = null;
  const moveOn = () => (moved ??= afterSetupTables(email, token, view).catch((error) => console.error("Setup sign-in after sync failed", error)));
  let result: SyncResult;
  try {
    result = await sync(false, true, (ok) => {
      if (ok) void moveOn();
    });
  } catch (error) {
    if (moved) {
      console.error("Background portion of setup sync threw after login:", error);
      return moved;
    }
    view.progress(30, "Error during sync");
    toast.error("An unexpected error occurred during sync");
    view.failed();
    return;
  }
  if (moved) {
    if (!result.success) console.error("Background portion of setup sync failed after login:", result.error);
    return moved;
  }
  if (!result.success) {
    view.progress(30, "Synchronization failed");
    toast.error(`Sync failed: ${result.error || "Unknown error"}`);
    view.failed();
    return;
  }
  // A pull that finished without signalling still brought everything.
  await moveOn();
}
