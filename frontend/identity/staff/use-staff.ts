"use client";

/** The staff lists as cached queries, and the staff writes held to the editor's grant scope. */
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { query } from "@/data/db";
import { queryKeys } from "@/foundation/query/query-keys";
import { getStorePermissionGroups } from "../permissions/groups";
import { useOwnGrantScope } from "../permissions/use-permissions";
import type { GrantScope } from "../permissions/has-permission";
import { staffWriteRefusal, type AccessChange, type StaffAccess } from "./staff-grants";
import { createUser, deleteUser, getDeletedUsers, getUsers, restoreUser, updateUser, type StaffFields, type StaffPatch } from "./staff-records";

/** The cache key's store: "all" for every store (`null`), "active" for the active one (`undefined`). */
const keyStore = (storeId: string | null | undefined) => (storeId === undefined ? "active" : storeId);

export function useUsers(storeId?: string | null) {
  return useQuery({ ...queryKeys.staff.users(keyStore(storeId)), queryFn: () => getUsers(storeId) });
}

export function useDeletedUsers(storeId?: string | null) {
  return useQuery({ ...queryKeys.staff.deleted(keyStore(storeId)), queryFn: () => getDeletedUsers(storeId) });
}

async function assertWithinScope(scope: GrantScope, accountId: string | null, change: AccessChange): Promise<void> {
  if (scope.unrestricted) return;
  const [account] = accountId
    ? await query<StaffAccess>("SELECT role, permission_group_id FROM users WHERE id = ?", [accountId])
    : [null];
  const refusal = staffWriteRefusal(scope, await getStorePermissionGroups(), account ?? null, change);
  if (refusal) throw new Error(refusal);
}

export function useMutateUser() {
  const client = useQueryClient();
  const scope = useOwnGrantScope();
  const onSuccess = () => client.invalidateQueries({ queryKey: ["users"] });
  const create = useMutation({
    mutationFn: async (data: StaffFields) => {
      await assertWithinScope(scope, null, data);
      return createUser(data);
    },
    onSuccess,
  });
  const update = useMutation({
    mutationFn: async ({ id, patch }: { id: string; patch: StaffPatch }) => {
      await assertWithinScope(scope, id, patch);
      return updateUser(id, patch);
    },
    onSuccess,
  });
  const remove = useMutation({ mutationFn: (id: string) => deleteUser(id), onSuccess });
  const restore = useMutation({ mutationFn: (id: string) => restoreUser(id), onSuccess });
  return { create, update, remove, restore };
}
