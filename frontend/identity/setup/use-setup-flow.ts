"use client";

/**
 * The first-run setup's work behind its steps: a new business, a cloud restore with its store
 * choice and wipe confirmation, the setup sync and a local restore. The records it builds live only
 * in this page; the step lives in the address.
 */
import { useRouter } from "next/navigation";
import { useCallback, useRef, useState } from "react";
import { toast } from "sonner";
import { restoreDatabase, restoreDatabaseFromFile, clearDatabaseForNewStore } from "@/data/backup";
import { setActiveStoreId, usesHostEngine } from "@/data/db";
import { navigateWithFullReload } from "@/foundation/frame/navigation";
import { getAuthToken, getAuthTokenIssuedAt, setAuthTokenIssuedAt, setStoredActiveStoreId } from "@/foundation/storage/named-keys";
import { clearLocalDrafts } from "@/stock/local-drafts";
import { apiClient, clearToken, setToken, withNetworkRetry, type CloudStore } from "@/sync";
import { sync } from "@/sync/sync-run";
import { markRestoredForCloudLinkNotice } from "../lock-screen/post-restore-notice";
import { useAuth } from "../session/auth-provider";
import { getLocalStores } from "../store/store-reads";
import { writeLocalAdministrator, type LocalAdministrator } from "./local-admin";
import { createCloudBusiness, SetupRefusal, writeNewAccountRows, type NewBusinessDetails, type PendingAccount } from "./new-business";
import { runSetupSync, type LocalStore } from "./setup-sync";
import { setupStepHref, type SetupStep } from "./setup-steps";

export const OFFLINE_SETUP_MESSAGE = "You're offline. Connect to the internet to create your cloud account.";

export interface WipeConfirmation {
  /** A new account waits (else a cloud store). */
  newAccount: boolean;
  localStoreName: string;
}

export interface SetupProgress {
  percent: number;
  text: string;
}

const isOnline = () => typeof navigator === "undefined" || navigator.onLine !== false;
const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : null);

/** The token this device held before the setup's cloud sign-in, so "Keep Current Store" can put it back. */
interface HeldToken {
  token: string | null;
  issuedAt: number | null;
}

function restoreHeldToken(held: HeldToken | null): void {
  if (!held) return;
  if (!held.token) {
    if (getAuthToken()) clearToken();
    return;
  }
  if (getAuthToken() === held.token) return;
  setToken(held.token);
  if (held.issuedAt !== null) setAuthTokenIssuedAt(held.issuedAt);
}

function makeStoreActive(storeId: string): void {
  setStoredActiveStoreId(storeId);
  setActiveStoreId(storeId);
}

export function useSetupFlow(refreshDevice: () => Promise<void>) {
  const router = useRouter();
  const { login, logout, linkCloudAccount } = useAuth();
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<SetupProgress>({ percent: 0, text: "Initializing sync..." });
  const [cloudStores, setCloudStores] = useState<CloudStore[]>([]);
  const [chosenStoreId, setChosenStoreId] = useState<string>("");
  const [localStores, setLocalStores] = useState<LocalStore[]>([]);
  const [linkedRegister, setLinkedRegister] = useState(false);
  const [wipe, setWipe] = useState<WipeConfirmation | null>(null);
  const cloudEmail = useRef<string | null>(null);
  const pending = useRef<PendingAccount | null>(null);
  const heldToken = useRef<HeldToken | null>(null);

  const goTo = useCallback((step: SetupStep) => router.push(setupStepHref(step)), [router]);

  const holdCurrentToken = () => {
    heldToken.current = { token: getAuthToken(), issuedAt: getAuthTokenIssuedAt() };
  };

  const startSetupSync = useCallback(
    (storeId: string) => {
      makeStoreActive(storeId);
      goTo("syncing");
      void runSetupSync(cloudEmail.current, {
        progress: (percent, text) => setProgress({ percent, text }),
        noAccounts: (stores) => {
          setLocalStores(stores);
          setLinkedRegister(true);
          goTo("register");
        },
        leave: (path) => router.push(path),
        failed: () => goTo("cloud"),
        refreshDevice,
      });
    },
    [goTo, router, refreshDevice],
  );

  const finishNewAccount = useCallback(
    async (account: PendingAccount) => {
      try {
        await writeNewAccountRows(account);
        toast.success(`${account.storeName} created and linked to your cloud account!`);
        const signedIn = await login(account.username, account.pin);
        await refreshDevice();
        if (signedIn) {
          void sync(false, true).catch((error) => console.error("Setup sync failed", error));
          router.push("/dashboard");
        }
      } catch (error) {
        console.error("Failed to finish new account setup", error);
        toast.error("Your account was created, but we couldn't finish setting up this device. Please contact support.");
      }
    },
    [login, refreshDevice, router],
  );

  const registerNewBusiness = useCallback(
    async (details: NewBusinessDetails) => {
      if (!details.email || !details.password) {
        toast.error("Email and password are required to create your account");
        return;
      }
      if (!isOnline()) {
        toast.error(OFFLINE_SETUP_MESSAGE);
        return;
      }
      setBusy(true);
      holdCurrentToken();
      try {
        const account = await createCloudBusiness(details);
        const [local] = await getLocalStores();
        if (local) {
          pending.current = account;
          setWipe({ newAccount: true, localStoreName: local.name ?? "" });
          return;
        }
        await finishNewAccount(account);
      } catch (error) {
        if (!(error instanceof SetupRefusal)) console.error("Registration failed", error);
        toast.error(error instanceof SetupRefusal ? error.message : !isOnline() ? OFFLINE_SETUP_MESSAGE : (messageOf(error) ?? "Failed to complete setup"));
      } finally {
        setBusy(false);
      }
    },
    [finishNewAccount],
  );

  /** Linked mode: the device's first administrator, queued for the cloud. */
  const registerLocalAdmin = useCallback(
    async (admin: Omit<LocalAdministrator, "email">) => {
      setBusy(true);
      try {
        await writeLocalAdministrator({ ...admin, email: cloudEmail.current });
        toast.success(`${admin.storeName} configured and administrator created!`);
        const signedIn = await login(admin.username, admin.pin);
        await refreshDevice();
        if (signedIn) {
          toast("Pushing your account to cloud...");
          void sync(false, true).catch((error) => console.error("Setup sync failed", error));
          router.push("/dashboard");
        }
      } catch (error) {
        console.error("Registration failed", error);
        toast.error(!isOnline() ? OFFLINE_SETUP_MESSAGE : (messageOf(error) ?? "Failed to complete setup"));
      } finally {
        setBusy(false);
      }
    },
    [login, refreshDevice, router],
  );

  /** The chosen cloud store: straight to the setup sync, or through the wipe dialog when another store is here. */
  const joinCloudStore = useCallback(
    async (store: CloudStore) => {
      setChosenStoreId(String(store.id));
      const other = (await getLocalStores()).find((local) => local.id !== String(store.id));
      if (other) setWipe({ newAccount: false, localStoreName: other.name ?? "" });
      else startSetupSync(String(store.id));
    },
    [startSetupSync],
  );

  const restoreFromCloud = useCallback(
    async (email: string, password: string) => {
      setBusy(true);
      holdCurrentToken();
      try {
        const link = await linkCloudAccount(email, password);
        if (!link.success) {
          toast.error(link.message);
          return;
        }
        await withNetworkRetry(() => apiClient.getProfile());
        const stores = await withNetworkRetry(() => apiClient.getStores());
        const list = Array.isArray(stores) ? stores : [];
        if (list.length === 0) {
          toast.error("No stores found on your cloud account. Please register a store first.");
          return;
        }
        cloudEmail.current = email;
        setCloudStores(list);
        if (list.length === 1) {
          await joinCloudStore(list[0]);
          return;
        }
        setChosenStoreId(String(list[0].id));
        goTo("select-store");
      } catch (error) {
        console.error("Cloud restore failed", error);
        toast.error("Cloud connection failed");
      } finally {
        setBusy(false);
      }
    },
    [goTo, joinCloudStore, linkCloudAccount],
  );

  const initializeSelectedStore = useCallback(async () => {
    const store = cloudStores.find((candidate) => String(candidate.id) === chosenStoreId);
    if (!store) {
      toast.error("Selected store not found");
      return;
    }
    setBusy(true);
    try {
      await joinCloudStore(store);
    } finally {
      setBusy(false);
    }
  }, [cloudStores, chosenStoreId, joinCloudStore]);

  const confirmWipe = useCallback(async () => {
    setBusy(true);
    try {
      try {
        await clearDatabaseForNewStore();
        try {
          await clearLocalDrafts();
        } catch (error) {
          console.error("Failed to clear the outgoing store's drafts", error);
        }
        await refreshDevice();
      } catch (error) {
        console.error("Cloud restore switch failed", error);
        toast.error("Failed to clear database for new store");
        return;
      }
      setWipe(null);
      const account = pending.current;
      pending.current = null;
      if (account) await finishNewAccount(account);
      else startSetupSync(chosenStoreId || String(cloudStores[0]?.id ?? ""));
    } finally {
      setBusy(false);
    }
  }, [refreshDevice, finishNewAccount, startSetupSync, chosenStoreId, cloudStores]);

  const keepCurrentStore = useCallback(async () => {
    setWipe(null);
    pending.current = null;
    // The kept store must not sync under the account this setup just signed in to.
    restoreHeldToken(heldToken.current);
    heldToken.current = null;
    await logout();
  }, [logout]);

  const afterLocalRestore = () => {
    toast.success("Database restored successfully!");
    markRestoredForCloudLinkNotice();
    setTimeout(() => navigateWithFullReload("/login"), 1000);
  };
  const localRestoreFailed = (error: unknown) => {
    console.error("Local restore failed:", error);
    toast.error("Failed to restore from backup file. Ensure it is a valid .klv file.");
  };

  /** Browser build: the chosen file's bytes become the database. */
  const restoreLocalFile = useCallback(async (file: File) => {
    setBusy(true);
    try {
      await restoreDatabase(new Uint8Array(await file.arrayBuffer()));
      afterLocalRestore();
    } catch (error) {
      localRestoreFailed(error);
      setBusy(false);
    }
  }, []);

  /** Desktop: the host's open dialog picks the file and the host swaps the database file. */
  const restoreHostFile = useCallback(async () => {
    setBusy(true);
    try {
      const { success } = await restoreDatabaseFromFile();
      if (success) return afterLocalRestore();
    } catch (error) {
      localRestoreFailed(error);
    }
    setBusy(false);
  }, []);

  return {
    busy,
    progress,
    cloudStores,
    chosenStoreId,
    setChosenStoreId,
    localStores,
    linkedRegister,
    wipe,
    hostRestore: usesHostEngine(),
    goTo,
    registerNewBusiness,
    registerLocalAdmin,
    restoreFromCloud,
    initializeSelectedStore,
    confirmWipe,
    keepCurrentStore,
    restoreLocalFile,
    restoreHostFile,
  };
}

export type SetupFlow = ReturnType<typeof useSetupFlow>;
