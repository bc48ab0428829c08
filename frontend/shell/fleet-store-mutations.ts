/**
 * Registering, editing and removing a store of the account in the cloud. A new store reaches this
 * device with the next sync; an edit of the active store is also written to its local row.
 */
import { useMutation } from "@tanstack/react-query";
import { update } from "@/data/writes";
import { apiClient, type CloudMessage, type CloudStore } from "@/sync";

export const FLEET_STORE_TYPES = ["pharmacy", "supermarket", "grocery", "general", "retail"] as const;
export type FleetStoreType = (typeof FLEET_STORE_TYPES)[number];

export interface FleetStoreValues {
  name: string;
  location: string;
  address: string;
  phone: string;
  store_type: FleetStoreType;
}

export interface SaveFleetStoreInput {
  values: FleetStoreValues;
  /** The id of the store being edited; absent for a new store. */
  storeId?: string | null;
  activeStoreId?: string | null;
}

export async function saveFleetStore({ values, storeId, activeStoreId }: SaveFleetStoreInput): Promise<CloudStore> {
  const fields = { ...values, name: values.name.trim() };
  if (!storeId) return apiClient.createStore({ ...fields });
  const saved = await apiClient.updateStore(storeId, { ...fields });
  if (storeId === activeStoreId) await update("stores", storeId, { ...fields });
  return saved;
}

export function useSaveFleetStoreMutation() {
  return useMutation({ mutationFn: saveFleetStore });
}

export function useDeleteFleetStoreMutation() {
  return useMutation({ mutationFn: (storeId: string): Promise<CloudMessage> => apiClient.deleteStore(storeId) });
}
