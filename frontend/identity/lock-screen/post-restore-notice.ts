"use client";

/** The one-time notice after a local restore on a till that is not linked to the cloud. */
import { useEffect, useRef } from "react";
import { toast } from "sonner";
import { readRaw, removeKey, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { getAuthToken } from "@/foundation/storage/named-keys";
import { toastTiming } from "@/foundation/ui/toast";

const NOTICE_MS = 20_000;

export function markRestoredForCloudLinkNotice(): void {
  writeRaw(STORAGE_KEYS.justRestored, "1");
}

/** Reads and removes the flag; true only when it was set and the device is not linked. */
export function consumePostRestoreCloudLinkNotice(isLinked: boolean): boolean {
  const flagged = readRaw(STORAGE_KEYS.justRestored) === "1";
  if (!flagged) return false;
  removeKey(STORAGE_KEYS.justRestored);
  return !isLinked;
}

export function usePostRestoreCloudLinkNotice({ onLinkCloud }: { onLinkCloud(): void }): void {
  const shown = useRef(false);
  const linkCloud = useRef(onLinkCloud);
  linkCloud.current = onLinkCloud;
  useEffect(() => {
    if (shown.current) return;
    shown.current = true;
    if (!consumePostRestoreCloudLinkNotice(getAuthToken() !== null)) return;
    toast.warning("Your data is back, but this device isn't linked to cloud sync yet.", {
      description:
        "Local restore doesn't carry your cloud login along with it. Re-link your cloud account to resume automatic backups and sync.",
      ...toastTiming(NOTICE_MS),
      action: { label: "Link Kelvora Cloud", onClick: () => linkCloud.current() },
    });
  }, []);
}
