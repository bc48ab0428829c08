"use client";

/**
 * The save actions of the store-wide settings: each writes its columns through the store context's
 * `updateStoreProfile` (stamped, audited and queued like any record write) and tells the user.
 */
import { useCallback, useMemo, type ChangeEvent } from "react";
import { toast } from "sonner";
import { errorDescription } from "@/foundation/ui/toast";
import type { StoreContextValue } from "@/identity";
import { apiClient } from "@/sync/api-client";
import type { SettingsForm, SettingsFormSetters } from "./settings-form";
import { LOGO_MAX_BYTES, alertColumns, parseAutoSyncInterval, profileColumns, regionalColumns, verticalSwitchedMessage } from "./store-settings";

/** The switches a tab saves the moment they are flipped. */
export type InstantSwitchColumn =
  | "require_sale_notes"
  | "display_stock_levels"
  | "uppercase_display_enabled"
  | "markup_sales_enabled"
  | "allow_sale_without_stock"
  | "staff_can_request_transfers";

export interface StoreSettingsActions {
  /** True when the profile was written. */
  handleSaveProfile(): Promise<boolean>;
  handleSaveRegional(): Promise<boolean>;
  handleSaveAlertSettings(): Promise<boolean>;
  handleSwitchVertical(type: string): Promise<void>;
  handleLogoUpload(event: ChangeEvent<HTMLInputElement>): Promise<void>;
  handleRemoveLogo(): Promise<void>;
  saveStoreSwitch(column: InstantSwitchColumn, on: boolean): Promise<void>;
  /** Saves the automatic sync switch and interval, putting the interval saved back into the field. */
  handleSaveAutoSyncSettings(): Promise<boolean>;
}

export const SLUG_TAKEN_MESSAGE = "That Store URL Slug is already taken. Please choose another.";
export const SLUG_CHECK_FAILED_MESSAGE = "Failed to verify store URL. Please check your internet connection.";
export const LOGO_TOO_LARGE_MESSAGE = "Logo file too large. Max 1MB.";

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("The file could not be read"));
    reader.readAsDataURL(file);
  });
}

/** The slug to save: the cloud's form of a changed one, or null when the save must stop. */
async function verifiedSlug(typed: string, stored: string, storeId: string): Promise<string | null> {
  if (typed === "" || typed === stored) return typed;
  let answer: { available?: boolean; slug?: string };
  try {
    answer = await apiClient.checkStoreSlug(typed, storeId);
  } catch {
    toast.error(SLUG_CHECK_FAILED_MESSAGE);
    return null;
  }
  if (answer?.available === false) {
    toast.error(SLUG_TAKEN_MESSAGE);
    return null;
  }
  if (answer?.available !== true) {
    toast.error(SLUG_CHECK_FAILED_MESSAGE);
    return null;
  }
  return typeof answer.slug === "string" && answer.slug !== "" ? answer.slug : typed;
}

export function useStoreSettingsActions(form: SettingsForm & SettingsFormSetters, store: StoreContextValue): StoreSettingsActions {
  const { storeProfile, updateStoreProfile } = store;
  const { setLocalStoreSlug, setLocalLogo, setAutoSyncInterval } = form;

  /** Writes `columns`; a failure is told, never taken for a save. */
  const save = useCallback(
    async (columns: Parameters<typeof updateStoreProfile>[0], success?: string): Promise<boolean> => {
      try {
        await updateStoreProfile(columns);
      } catch (error) {
        console.error("Failed to save the store settings", error);
        toast.error("Failed to save settings", { description: errorDescription(error) });
        return false;
      }
      if (success) toast.success(success);
      return true;
    },
    [updateStoreProfile],
  );

  const handleSaveProfile = useCallback(async () => {
    if (!storeProfile) return false;
    const stored = typeof storeProfile.store_slug === "string" ? storeProfile.store_slug : "";
    const slug = await verifiedSlug(form.localStoreSlug.trim(), stored, storeProfile.id);
    if (slug === null) return false;
    if (slug !== form.localStoreSlug) setLocalStoreSlug(slug);
    return save(profileColumns({ ...form, localStoreSlug: slug }, form.enabledPaymentMethods, new Date()), "Store profile updated");
  }, [storeProfile, form, setLocalStoreSlug, save]);

  const handleSaveRegional = useCallback(() => save(regionalColumns(form), "Regional settings updated"), [form, save]);
  const handleSaveAlertSettings = useCallback(() => save(alertColumns(form), "Alert preferences updated"), [form, save]);

  const handleSwitchVertical = useCallback(
    async (type: string) => {
      await save({ store_type: type }, verticalSwitchedMessage(type));
    },
    [save],
  );

  const handleLogoUpload = useCallback(
    async (event: ChangeEvent<HTMLInputElement>) => {
      const input = event.target;
      const file = input.files?.[0];
      // The same file may be chosen again after a refusal or a removal.
      input.value = "";
      if (!file) return;
      if (file.size > LOGO_MAX_BYTES) {
        toast.error(LOGO_TOO_LARGE_MESSAGE);
        return;
      }
      let dataUrl: string;
      try {
        dataUrl = await readAsDataUrl(file);
      } catch (error) {
        toast.error("Failed to read the logo file", { description: errorDescription(error) });
        return;
      }
      setLocalLogo(dataUrl);
      await save({ logo_url: dataUrl }, "Logo updated successfully");
    },
    [setLocalLogo, save],
  );

  const handleRemoveLogo = useCallback(async () => {
    setLocalLogo("");
    await save({ logo_url: "" }, "Logo removed");
  }, [setLocalLogo, save]);

  const saveStoreSwitch = useCallback(
    async (column: InstantSwitchColumn, on: boolean) => {
      await save({ [column]: on ? 1 : 0 });
    },
    [save],
  );

  const handleSaveAutoSyncSettings = useCallback(async () => {
    const interval = parseAutoSyncInterval(form.autoSyncInterval);
    if (String(interval) !== form.autoSyncInterval) setAutoSyncInterval(String(interval));
    return save({ auto_sync_enabled: form.autoSyncEnabled ? 1 : 0, auto_sync_interval: interval }, "Auto-sync preferences updated");
  }, [form.autoSyncEnabled, form.autoSyncInterval, setAutoSyncInterval, save]);

  return useMemo(
    () => ({ handleSaveProfile, handleSaveRegional, handleSaveAlertSettings, handleSwitchVertical, handleLogoUpload, handleRemoveLogo, saveStoreSwitch, handleSaveAutoSyncSettings }),
    [handleSaveProfile, handleSaveRegional, handleSaveAlertSettings, handleSwitchVertical, handleLogoUpload, handleRemoveLogo, saveStoreSwitch, handleSaveAutoSyncSettings],
  );
}
