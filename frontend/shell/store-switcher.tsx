"use client";

/** The store name in the header; for an admin, the menu that switches the active store or registers a new one. */
import { CheckIcon, ChevronDownIcon, PlusIcon } from "lucide-react";
import { useState } from "react";
import { APP_NAME } from "@/foundation/build/constants";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuSeparator, DropdownMenuTrigger } from "@/foundation/ui/dropdown-menu";
import { invalidateTables } from "@/foundation/query/query-client";
import { useAuth, useStore } from "@/identity";
import { sync } from "@/sync/sync-run";
import { useHasActiveStockAdjustmentDraft, useUnfinishedStockCountOnDevice } from "@/stock/local-drafts";
import { FleetFormDialog } from "./fleet-form-dialog";
import { workInProgressPrompt } from "./store-switch-prompt";

const isOnline = () => typeof navigator === "undefined" || navigator.onLine !== false;

/** The new store reaches this device with a sync: the lists are read now, and again after it. */
async function refreshAfterCreate(): Promise<void> {
  await invalidateTables(["stores"]);
  if (!isOnline()) return;
  const result = await sync();
  if (result.success) await invalidateTables(["stores"]);
}

export function StoreSwitcher() {
  const { isAdmin } = useAuth();
  const { storeProfile, availableStores, activeStoreId, switchStore } = useStore();
  const auditOpen = useUnfinishedStockCountOnDevice(activeStoreId !== null);
  const adjustmentOpen = useHasActiveStockAdjustmentDraft(activeStoreId);
  const [pending, setPending] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const name = storeProfile?.name || APP_NAME;

  if (!isAdmin) return <span className="truncate text-sm font-semibold">{name}</span>;

  const stores = availableStores.length > 0 ? availableStores : storeProfile ? [storeProfile] : [];
  const prompt = workInProgressPrompt(storeProfile?.name, { audit: auditOpen, adjustment: adjustmentOpen });
  const choose = (storeId: string) => {
    if (storeId === activeStoreId) return;
    if (prompt) setPending(storeId);
    else void switchStore(storeId);
  };

  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger className="flex min-w-0 items-center gap-1 rounded-md text-sm font-semibold" aria-label={`Store: ${name}`}>
          <span className="truncate">{name}</span>
          <ChevronDownIcon className="size-4 shrink-0" aria-hidden="true" />
        </DropdownMenuTrigger>
        <DropdownMenuContent align="start">
          {stores.map((store) => (
            <DropdownMenuItem key={store.id} onSelect={() => choose(store.id)}>
              <span className="flex-1 truncate">{store.name || APP_NAME}</span>
              {store.id === activeStoreId && <CheckIcon className="size-4" aria-label="Active store" />}
            </DropdownMenuItem>
          ))}
          <DropdownMenuSeparator />
          <DropdownMenuItem onSelect={() => setCreating(true)}>
            <PlusIcon aria-hidden="true" /> Create new store
          </DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <FleetFormDialog isOpen={creating} onOpenChange={setCreating} activeStoreId={activeStoreId} onSuccess={() => void refreshAfterCreate()} />
      {prompt && (
        <ConfirmDialog
          open={pending !== null}
          onOpenChange={(open) => !open && setPending(null)}
          title={prompt.title}
          description={prompt.description}
          confirmLabel="Switch Store"
          cancelLabel="Stay Here"
          variant="default"
          onConfirm={async () => {
            if (pending) await switchStore(pending);
            setPending(null);
          }}
        />
      )}
    </>
  );
}
