"use client";

/** The supplier directory as a cached query, and the supplier writes as mutations. */
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  createSupplier,
  deleteSupplier,
  getActiveSuppliersForPO,
  getSuppliers,
  updateSupplier,
  updateSupplierRating,
  type SupplierFields,
} from "./suppliers";

export function useSuppliers() {
  return useQuery({ ...queryKeys.suppliers.all(), queryFn: getSuppliers });
}

export function useActiveSuppliersForPO() {
  return useQuery({ ...queryKeys.procurement.suppliersForPO(), queryFn: getActiveSuppliersForPO });
}

export function useCreateSupplierMutation() {
  return useMutation({ mutationFn: (fields: SupplierFields) => createSupplier(fields) });
}

/** The directory's figures also read orders, so the edits below refresh it outright. */
function useRefreshSuppliers() {
  const client = useQueryClient();
  return () => client.invalidateQueries({ queryKey: queryKeys.suppliers.all().queryKey });
}

export function useUpdateSupplierMutation() {
  const refresh = useRefreshSuppliers();
  return useMutation({
    mutationFn: ({ id, payload }: { id: string; payload: Partial<SupplierFields> }) => updateSupplier(id, payload),
    onSuccess: refresh,
  });
}

export function useDeleteSupplierMutation() {
  const refresh = useRefreshSuppliers();
  return useMutation({ mutationFn: (id: string) => deleteSupplier(id), onSuccess: refresh });
}

export function useUpdateSupplierRatingMutation() {
  const refresh = useRefreshSuppliers();
  return useMutation({
    mutationFn: ({ id, rating }: { id: string; rating: number }) => updateSupplierRating(id, rating),
    onSuccess: refresh,
  });
}
