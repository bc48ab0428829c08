"use client";

/**
 * The Branches tab: the cloud's figures across the account's stores, the account's stores with
 * their store form and deletion, and whether staff may ask for stock transfers.
 */
import { useQuery } from "@tanstack/react-query";
import { PencilIcon, PlusIcon, StoreIcon, Trash2Icon } from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { invalidateTables } from "@/foundation/query/query-client";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { EmptyState } from "@/foundation/ui/empty-state";
import { Skeleton } from "@/foundation/ui/skeleton";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "@/foundation/ui/table";
import { normalizeRole, useStore } from "@/identity";
import { FleetFormDialog, type EditableFleetStore } from "@/shell/fleet-form-dialog";
import { useDeleteFleetStoreMutation } from "@/shell/fleet-store-mutations";
import { apiClient, type CloudStore } from "@/sync";
import { FleetOverview } from "@/sync/fleet/fleet-overview";
import { SettingSwitch, SettingsCard } from "../settings-card";
import type { SettingsValue } from "../use-settings";

const PLACEHOLDER_ROWS = 3;
const cellText = (value: unknown) => (typeof value === "string" && value.trim() ? value : "—");
const errorText = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

function useAccountStores() {
  const stores = useQuery({ ...queryKeys.fleet.stores(), queryFn: () => apiClient.getStores(), retry: false });
  useEffect(() => {
    if (stores.isError) toast.error(errorText(stores.error, "Failed to load stores"));
  }, [stores.isError, stores.error]);
  return stores;
}

/** The list and every cached read of the local store rows, after the cloud's stores changed. */
async function refreshStores(reload: () => Promise<unknown>): Promise<void> {
  await Promise.all([reload(), invalidateTables(["stores"])]);
}

function StoreRows({ stores, loading, activeStoreId, onEdit, onDelete }: {
  stores: CloudStore[];
  loading: boolean;
  activeStoreId: string | null;
  onEdit(store: CloudStore): void;
  onDelete(store: CloudStore): void;
}) {
  if (loading && stores.length === 0) {
    return Array.from({ length: PLACEHOLDER_ROWS }, (_, index) => (
      <TableRow key={index} data-slot="store-placeholder-row">
        <TableCell colSpan={4}>
          <Skeleton className="h-6 w-full" />
        </TableCell>
      </TableRow>
    ));
  }
  return stores.map((store) => {
    const operating = store.id === activeStoreId;
    return (
      <TableRow key={store.id}>
        <TableCell className="font-medium">{store.name}</TableCell>
        <TableCell>{cellText(store.location)}</TableCell>
        <TableCell>{cellText(store.store_type)}</TableCell>
        <TableCell className="text-right">
          <Button type="button" variant="ghost" size="icon" aria-label={`Edit ${store.name}`} onClick={() => onEdit(store)}>
            <PencilIcon aria-hidden="true" />
          </Button>
          {/* A disabled button takes no pointer, so its reason is on a wrapper that does. */}
          <span title={operating ? "Cannot delete the store this device is currently operating" : undefined} className="inline-flex">
            <Button type="button" variant="ghost" size="icon" aria-label={`Delete ${store.name}`} disabled={operating} onClick={() => onDelete(store)}>
              <Trash2Icon aria-hidden="true" className="text-destructive" />
            </Button>
          </span>
        </TableCell>
      </TableRow>
    );
  });
}

function AccountStoresCard(settings: SettingsValue) {
  const { user } = settings;
  const { activeStoreId } = useStore();
  const stores = useAccountStores();
  const rows = stores.data ?? [];
  const reload = stores.refetch;
  const canAdd = ["store_owner", "super_admin"].includes(normalizeRole(user?.role));
  const [form, setForm] = useState<{ store: EditableFleetStore | null } | null>(null);
  const [deleting, setDeleting] = useState<CloudStore | null>(null);
  const remove = useDeleteFleetStoreMutation();

  const confirmDelete = async () => {
    if (!deleting) return;
    try {
      await remove.mutateAsync(deleting.id);
    } catch (error) {
      toast.error(errorText(error, "Failed to remove store"));
      throw error;
    }
    toast.success("Store removed successfully");
    await refreshStores(reload);
  };

  const addStore = () => setForm({ store: null });
  return (
    <SettingsCard
      title="Multiple Stores"
      description="Manage every store location on this account."
      actions={
        canAdd && (
          <Button type="button" size="sm" onClick={addStore}>
            <PlusIcon aria-hidden="true" />
            Add Store
          </Button>
        )
      }
    >
      {!stores.isPending && rows.length === 0 ? (
        <EmptyState icon={StoreIcon} title="No stores found" action={canAdd ? { label: "Add Store", onClick: addStore, icon: PlusIcon } : undefined} />
      ) : (
        <Table>
          <TableHeader>
            <TableRow>
              <TableHead>Name</TableHead>
              <TableHead>Location</TableHead>
              <TableHead>Type</TableHead>
              <TableHead className="text-right">Actions</TableHead>
            </TableRow>
          </TableHeader>
          <TableBody>
            <StoreRows stores={rows} loading={stores.isFetching} activeStoreId={activeStoreId} onEdit={(store) => setForm({ store })} onDelete={setDeleting} />
          </TableBody>
        </Table>
      )}
      <FleetFormDialog
        isOpen={form !== null}
        onOpenChange={(open) => !open && setForm(null)}
        storeToEdit={form?.store ?? null}
        activeStoreId={activeStoreId}
        onSuccess={() => void refreshStores(reload)}
      />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Delete Store"
        description={`Are you sure you want to delete "${deleting?.name ?? ""}"? This also deactivates all staff assigned to this store. This action cannot be undone.`}
        confirmLabel={remove.isPending ? "Deleting..." : "Delete Store"}
        onConfirm={confirmDelete}
      />
      <div className="border-t pt-4">
        <TransferRequestsSwitch {...settings} />
      </div>
    </SettingsCard>
  );
}

function TransferRequestsSwitch({ storeProfile, saveStoreSwitch }: SettingsValue) {
  const allowed = Number(storeProfile?.staff_can_request_transfers ?? 0) === 1;
  return (
    <SettingSwitch
      id="staff-transfer-requests"
      label="Allow staff to request stock transfers"
      description="When on, cashiers and specialists can request stock from another store from the POS screen, not just admins/owners. The transfer still moves stock immediately - staff-initiated ones are just flagged for review afterward."
      checked={allowed}
      onCheckedChange={(on) => void saveStoreSwitch("staff_can_request_transfers", on)}
    />
  );
}

export function BranchesTab(settings: SettingsValue) {
  return (
    <div className="flex flex-col gap-6">
      <FleetOverview />
      <AccountStoresCard {...settings} />
    </div>
  );
}
