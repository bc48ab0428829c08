"use client";

/**
 * Which store this window works on, and that store's row (the store profile, whose columns are the
 * store-wide settings). The active store is the user's own store; else the stored choice while that
 * store still exists; else the first store on the device. Switching never reloads the page: the
 * query cache is emptied so every screen reads again for the new store.
 */
import { useQuery } from "@tanstack/react-query";
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { clearCachedSuggestions } from "@/catalog/suggestions/cached-suggestions";
import { getActiveStoreId, setActiveStoreId } from "@/data/db";
import { update, type RecordValues } from "@/data/writes";
import { setTrackedTags } from "@/foundation/crash-log";
import { APP_EVENTS, onAppEvent } from "@/foundation/events/app-events";
import { setActiveCurrency } from "@/foundation/format/currency";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { clearQueryCache } from "@/foundation/query/query-client";
import { queryKeys } from "@/foundation/query/query-keys";
import { getAuthToken, getStoredActiveStoreId, setStoredActiveStoreId } from "@/foundation/storage/named-keys";
import { clearLocalDrafts, followActiveStoreInDrafts } from "@/stock/local-drafts";
import { getDeviceId, getDeviceLabel } from "@/sync/device-identity";
import { checkSyncHealth } from "@/sync/health-check";
import { sync } from "@/sync/sync-run";
import { useAuth } from "../session/auth-provider";
import { getAllStores, getFirstStore, getStoreById, type StoreProfile } from "./store-reads";
import { applyStoreTheme } from "./theme";
import { storeTypeOf, translate } from "./vocabulary";
import { useWidgetSnapshot } from "./widget-snapshot";

export const THEME_SAVE_FAILED_MESSAGE = "Couldn't save your theme choice — it may not stick after reload.";

export interface StoreContextValue {
  storeProfile: StoreProfile | null;
  loading: boolean;
  storeType: string;
  theme: string;
  isInitialized: boolean;
  vatPercentage: number;
  updateStoreProfile(patch: RecordValues): Promise<void>;
  setTheme(theme: string): Promise<void>;
  t(key: string): string;
  activeStoreId: string | null;
  availableStores: StoreProfile[];
  switchStore(storeId: string): Promise<void>;
  isSwitchingStore: boolean;
  refetch(): Promise<unknown>;
}

const StoreContext = createContext<StoreContextValue | null>(null);

export function useStore(): StoreContextValue {
  const value = useContext(StoreContext);
  if (!value) throw new Error("useStore must be used within a StoreProvider");
  return value;
}

/** The active store's row; a user tied to a store that is not on this device gets none. */
export async function loadStoreProfile(activeStoreId: string | null, userStoreId: string | null): Promise<StoreProfile | null> {
  if (!activeStoreId) return getFirstStore();
  const store = await getStoreById(activeStoreId);
  if (store) return store;
  return userStoreId ? null : getFirstStore();
}

function isOnline(): boolean {
  return typeof navigator === "undefined" || navigator.onLine !== false;
}

let deviceTagsSent = false;

export function StoreProvider({ children }: { children: ReactNode }) {
  const hydrated = useHydrated();
  const { user, isCloudLinked } = useAuth();
  const userStoreId = user?.store_id ?? null;
  const [chosenStoreId, setChosenStoreId] = useState<string | null>(null);
  const [isSwitchingStore, setSwitchingStore] = useState(false);

  useEffect(() => {
    if (hydrated) setChosenStoreId(getStoredActiveStoreId());
  }, [hydrated]);

  const activeStoreId = userStoreId ?? chosenStoreId;
  // Handed to the core while rendering, so the screens below read the new store on this render.
  if (hydrated && getActiveStoreId() !== activeStoreId) setActiveStoreId(activeStoreId);

  useEffect(() => {
    if (hydrated) followActiveStoreInDrafts(activeStoreId);
  }, [hydrated, activeStoreId]);

  const profileQuery = useQuery({
    ...queryKeys.stores.profile(activeStoreId),
    queryFn: () => loadStoreProfile(activeStoreId, userStoreId),
    enabled: hydrated,
  });
  const storeProfile = profileQuery.data ?? null;
  const { refetch } = profileQuery;

  const storesQuery = useQuery({
    ...queryKeys.stores.all(userStoreId),
    queryFn: () => (userStoreId ? Promise.resolve([]) : getAllStores()),
    enabled: hydrated,
  });

  // A store-less user whose stored store is gone works on the store that was loaded instead.
  useEffect(() => {
    if (userStoreId || !storeProfile || storeProfile.id === activeStoreId) return;
    setChosenStoreId(storeProfile.id);
    setStoredActiveStoreId(storeProfile.id);
  }, [userStoreId, storeProfile, activeStoreId]);

  setActiveCurrency(storeProfile?.currency ?? null);

  const theme = typeof storeProfile?.theme === "string" && storeProfile.theme ? storeProfile.theme : "default";
  const storeType = storeTypeOf(storeProfile?.store_type);

  useEffect(() => {
    if (hydrated) applyStoreTheme(theme);
  }, [hydrated, theme]);

  useEffect(() => {
    if (!storeProfile) return;
    setTrackedTags({ store_id: storeProfile.id, store_type: storeType });
    if (!deviceTagsSent) {
      deviceTagsSent = true;
      setTrackedTags({ device_id: getDeviceId(), device_name: getDeviceLabel() });
    }
  }, [storeProfile, storeType]);

  useStartAndReconnectSync(hydrated, refetch);
  useWidgetSnapshot(hydrated, isCloudLinked);

  const updateStoreProfile = useCallback(
    async (patch: RecordValues) => {
      if (!storeProfile) {
        console.warn("[StoreContext] updateStoreProfile called with no storeProfile loaded - write skipped:", patch);
        return;
      }
      await update("stores", storeProfile.id, patch);
      await refetch();
    },
    [storeProfile, refetch],
  );

  const setTheme = useCallback(
    async (next: string) => {
      try {
        await updateStoreProfile({ theme: next });
      } catch (error) {
        console.error("Failed to save the store theme", error);
        toast.error(THEME_SAVE_FAILED_MESSAGE);
      }
    },
    [updateStoreProfile],
  );

  const switchStore = useCallback(async (storeId: string) => {
    setChosenStoreId(storeId);
    setStoredActiveStoreId(storeId);
    setActiveStoreId(storeId);
    // The cloud's suggestion lists were fetched for the store being left.
    clearCachedSuggestions();
    setSwitchingStore(true);
    void (async () => {
      try {
        await clearQueryCache();
        await clearLocalDrafts({ preserveStoreAudit: true, preserveStoreAdjustment: true });
      } finally {
        setSwitchingStore(false);
      }
    })();
    if (isOnline()) void sync().catch(() => undefined);
  }, []);

  const t = useCallback((key: string) => translate(storeType, key), [storeType]);

  const value = useMemo<StoreContextValue>(
    () => ({
      storeProfile,
      loading: !hydrated || profileQuery.isLoading,
      storeType,
      theme,
      isInitialized: Number(storeProfile?.is_initialized ?? 0) === 1,
      vatPercentage: Number(storeProfile?.vat_percentage ?? 0) || 0,
      updateStoreProfile,
      setTheme,
      t,
      activeStoreId,
      availableStores: storesQuery.data ?? [],
      switchStore,
      isSwitchingStore,
      refetch,
    }),
    [
      storeProfile,
      hydrated,
      profileQuery.isLoading,
      storeType,
      theme,
      updateStoreProfile,
      setTheme,
      t,
      activeStoreId,
      storesQuery.data,
      switchStore,
      isSwitchingStore,
      refetch,
    ],
  );

  return <StoreContext.Provider value={value}>{children}</StoreContext.Provider>;
}

/** Once on mount and on every reconnect: a sync when the device is linked and online. */
function useStartAndReconnectSync(hydrated: boolean, refetch: () => Promise<unknown>): void {
  useEffect(() => {
    if (!hydrated) return;
    const run = async () => {
      if (!getAuthToken() || !isOnline()) return;
      try {
        const result = await sync();
        if (result.success) {
          await refetch();
          void checkSyncHealth();
        } else console.warn("[StoreContext] Auto-sync failed", result.error);
      } catch (error) {
        console.error("[StoreContext] Auto-sync failed", error);
      }
    };
    void run();
    window.addEventListener("online", run);
    const offSynced = onAppEvent(APP_EVENTS.syncCompleted, () => void refetch());
    return () => {
      window.removeEventListener("online", run);
      offSynced();
    };
  }, [hydrated, refetch]);
}
