"use client";

/**
 * `useSettings`: the settings area's shared state and actions. Every tab's content reads the same
 * object: the session and store, the tab navigation and its access rule, the PIN change, the
 * cloud-link dialog and the store-wide form state with its save actions.
 */
import { useRouter } from "next/navigation";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ChangeEvent, type ReactNode } from "react";
import { toast } from "sonner";
import { useResolvedMediaQuery } from "@/foundation/ui/use-media-query";
import { hasPermission, useAuth, useStore, type SessionUser, type StoreProfile } from "@/identity";
import { useTheme, type ThemeMode } from "@/shell/theme-mode";
import {
  handleDownloadBackup,
  handleForceFullResync,
  handleRestoreBackup,
  handleRestoreBackupDesktop,
  handleSync,
  handleUndoLastRestore,
} from "./data-actions";
import { handleResetDatabase, type UnsyncedWarning } from "./device-reset";
import { settingsFormFromProfile, type SettingsForm, type SettingsFormSetters } from "./settings-form";
import { useStoreSettingsActions, type StoreSettingsActions } from "./store-settings-actions";
import { canAccessTab, openingTab, settingsPathOf, type SettingsTabKey, type TabAccessContext } from "./settings-tabs";

export interface SettingsValue extends SettingsForm, SettingsFormSetters, StoreSettingsActions {
  storeProfile: StoreProfile | null;
  storeType: string;
  user: SessionUser | null;
  isAdmin: boolean;
  isCloudLinked: boolean;
  theme: ThemeMode;
  setTheme(mode: ThemeMode): void;
  activeTheme: string;
  setAppTheme(theme: string): Promise<void>;

  activeTab: SettingsTabKey;
  setActiveTab(key: SettingsTabKey): void;
  handleTabChange(key: SettingsTabKey): void;
  canAccessTab(key: SettingsTabKey): boolean;
  /** The session facts `canAccessTab` reads, for the other tab rules. */
  tabAccess: TabAccessContext;
  isDesktop: boolean;

  currentPin: string;
  setCurrentPin(pin: string): void;
  newPin: string;
  setNewPin(pin: string): void;
  confirmPin: string;
  setConfirmPin(pin: string): void;
  handleUpdateSecurity(): Promise<boolean>;

  isCloudLinkOpen: boolean;
  setIsCloudLinkOpen(open: boolean): void;
  syncAfterLink: boolean;
  setSyncAfterLink(flag: boolean): void;
  handleDownloadBackup(): Promise<void>;
  /** Asks an unlinked device to link first (and then to sync), unless `force`. */
  handleSync(force?: boolean): Promise<void>;
  handleForceFullResync(): Promise<void>;
  handleRestoreBackupDesktop(): Promise<void>;
  /** Restores the file chosen in the event's input (the browser build). */
  handleRestoreBackup(event: ChangeEvent<HTMLInputElement> | { target: { files: FileList | File[] | null } }): Promise<void>;
  handleUndoLastRestore(): Promise<void>;
  /** Resets this device; a linked device with changes the cloud lacks asks `confirmUnsynced` first. */
  handleResetDatabase(confirmUnsynced: (warning: UnsyncedWarning) => Promise<boolean>): Promise<boolean>;
}

const SettingsContext = createContext<SettingsValue | null>(null);

export function useSettings(): SettingsValue {
  const value = useContext(SettingsContext);
  if (!value) throw new Error("useSettings must be used within the settings page");
  return value;
}

const DESKTOP_QUERY = "(min-width: 768px)";

/** True before the page is live and then while the window is at least 768 px wide. */
function useIsDesktop(): boolean {
  const { matches, resolved } = useResolvedMediaQuery(DESKTOP_QUERY);
  return resolved ? matches : true;
}

function useTabAccess(): TabAccessContext {
  const { user, permissionGroup, isAdmin, isInspecting, isImpersonating } = useAuth();
  return useMemo(
    () => ({ isAdmin, isInspecting, isImpersonating, holds: (key: string) => hasPermission(user, permissionGroup, key) }),
    [user, permissionGroup, isAdmin, isInspecting, isImpersonating],
  );
}

function useTabNavigation(routeKey: string | null, access: TabAccessContext, isCloudLinked: boolean, openCloudLink: () => void) {
  const router = useRouter();
  const [activeTab, setActiveTab] = useState<SettingsTabKey>(() => openingTab(routeKey, access));

  useEffect(() => {
    setActiveTab(openingTab(routeKey, access));
  }, [routeKey, access]);

  // Only on opening the address: a link made later must not reopen the dialog.
  const linkedRef = useRef(isCloudLinked);
  linkedRef.current = isCloudLinked;
  useEffect(() => {
    if (routeKey === "cloud" && !linkedRef.current) openCloudLink();
  }, [routeKey, openCloudLink]);

  useEffect(() => {
    router.prefetch("/settings/appearance");
  }, [router]);

  const handleTabChange = useCallback(
    (key: SettingsTabKey) => {
      setActiveTab(key);
      router.replace(settingsPathOf(key), { scroll: false });
    },
    [router],
  );
  return useMemo(() => ({ activeTab, setActiveTab, handleTabChange }), [activeTab, handleTabChange]);
}

/** Why a PIN change cannot be asked for yet, or null. */
export function pinChangeRefusal(currentPin: string, newPin: string, confirmPin: string): string | null {
  if (!currentPin || !newPin || !confirmPin) return "All fields are required";
  return newPin === confirmPin ? null : "New PINs do not match";
}

function usePinChange(changePin: ReturnType<typeof useAuth>["changePin"]) {
  const [currentPin, setCurrentPin] = useState("");
  const [newPin, setNewPin] = useState("");
  const [confirmPin, setConfirmPin] = useState("");
  const handleUpdateSecurity = useCallback(async () => {
    const refusal = pinChangeRefusal(currentPin, newPin, confirmPin);
    if (refusal) {
      toast.error(refusal);
      return false;
    }
    const result = await changePin(currentPin, newPin);
    if (!result.success) {
      toast.error(result.message);
      return false;
    }
    toast.success(result.message);
    setCurrentPin("");
    setNewPin("");
    setConfirmPin("");
    return true;
  }, [currentPin, newPin, confirmPin, changePin]);
  return useMemo(
    () => ({ currentPin, setCurrentPin, newPin, setNewPin, confirmPin, setConfirmPin, handleUpdateSecurity }),
    [currentPin, newPin, confirmPin, handleUpdateSecurity],
  );
}

const setterName = (key: string) => `set${key.charAt(0).toUpperCase()}${key.slice(1)}`;

/** The form, set again from the store row each time that row object changes (unsaved edits go). */
function useSettingsForm(storeProfile: StoreProfile | null): SettingsForm & SettingsFormSetters {
  const [form, setForm] = useState(() => settingsFormFromProfile(storeProfile));
  useEffect(() => setForm(settingsFormFromProfile(storeProfile)), [storeProfile]);
  const setters = useMemo(() => {
    const entries = Object.keys(settingsFormFromProfile(null)).map((key) => [
      setterName(key),
      (value: unknown) => setForm((current) => ({ ...current, [key]: value })),
    ]);
    return Object.fromEntries(entries) as SettingsFormSetters;
  }, []);
  return useMemo(() => ({ ...form, ...setters }), [form, setters]);
}

export function SettingsProvider({ routeKey, children }: { routeKey: string | null; children: ReactNode }) {
  const auth = useAuth();
  const store = useStore();
  const { theme, setTheme } = useTheme();
  const access = useTabAccess();
  const isDesktop = useIsDesktop();
  const [isCloudLinkOpen, setIsCloudLinkOpen] = useState(false);
  const [syncAfterLink, setSyncAfterLink] = useState(false);
  const openCloudLink = useCallback(() => setIsCloudLinkOpen(true), []);
  const navigation = useTabNavigation(routeKey, access, auth.isCloudLinked, openCloudLink);
  const pin = usePinChange(auth.changePin);
  const form = useSettingsForm(store.storeProfile);
  const actions = useStoreSettingsActions(form, store);

  const value = useMemo<SettingsValue>(
    () => ({
      ...form,
      ...actions,
      storeProfile: store.storeProfile,
      storeType: store.storeType,
      user: auth.user,
      isAdmin: auth.isAdmin,
      isCloudLinked: auth.isCloudLinked,
      theme,
      setTheme,
      activeTheme: store.theme,
      setAppTheme: store.setTheme,
      ...navigation,
      canAccessTab: (key) => canAccessTab(key, access),
      tabAccess: access,
      isDesktop,
      ...pin,
      isCloudLinkOpen,
      setIsCloudLinkOpen,
      syncAfterLink,
      setSyncAfterLink,
      handleDownloadBackup,
      handleSync: (force?: boolean) =>
        handleSync(
          {
            isCloudLinked: auth.isCloudLinked,
            refreshStore: store.refetch,
            askToLink: () => {
              setSyncAfterLink(true);
              setIsCloudLinkOpen(true);
            },
          },
          force,
        ),
      handleForceFullResync: () => handleForceFullResync({ isCloudLinked: auth.isCloudLinked, refreshStore: store.refetch }),
      handleRestoreBackupDesktop,
      handleRestoreBackup: (event) => handleRestoreBackup(event.target.files?.[0]),
      handleUndoLastRestore,
      handleResetDatabase: (confirmUnsynced) =>
        handleResetDatabase({ isCloudLinked: auth.isCloudLinked, activeStoreId: store.activeStoreId, confirmUnsynced }),
    }),
    [form, actions, store.storeProfile, store.storeType, store.theme, store.setTheme, store.refetch, store.activeStoreId, auth.user, auth.isAdmin, auth.isCloudLinked, theme, setTheme, navigation, access, isDesktop, pin, isCloudLinkOpen, syncAfterLink],
  );
  return <SettingsContext.Provider value={value}>{children}</SettingsContext.Provider>;
}
