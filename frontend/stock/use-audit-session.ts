"use client";

import { useEffect, useMemo, useSyncExternalStore } from "react";
import { toast } from "sonner";
import { isWriterTab } from "@/data/db";
import { useStockAuditDraftStore } from "./audit-drafts";
import { mergeAuditSessionItems } from "./audit-session-items";
import { AuditSessionController } from "./audit-session";

/** The count screen's session for the active store; a new store gets a new controller. */
export function useAuditSession(activeStoreId: string | null) {
  const controller = useMemo(
    () =>
      new AuditSessionController(activeStoreId, {
        mergeItems: (items) => useStockAuditDraftStore.getState().setItems((rows) => mergeAuditSessionItems(rows, items)),
        currentRows: () => useStockAuditDraftStore.getState().items,
        isTabReadOnly: () => !isWriterTab(),
        toastError: (message) => toast.error(message),
        toastSuccess: (message) => toast.success(message),
      }),
    [activeStoreId],
  );
  useEffect(() => {
    controller.activate();
    return () => controller.dispose();
  }, [controller]);

  const state = useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
  useEffect(() => {
    const online = () => void controller.handleOnline();
    window.addEventListener("online", online);
    return () => window.removeEventListener("online", online);
  }, [controller]);

  return {
    ...state,
    tillId: controller.tillId,
    tillLabel: controller.tillLabel,
    initSession: controller.initSession,
    queueSync: controller.queueSync,
    takeover: controller.takeover,
    complete: controller.complete,
    abandon: controller.abandon,
    setTakeoverDialogOpen: controller.setTakeoverDialogOpen,
  };
}
