"use client";

/** Permission hooks on the signed-in user and their group, and the roles editor's group list. */
import { useCallback, useEffect, useMemo, useState } from "react";
import { useAuth } from "../session/auth-provider";
import {
  copyGroup,
  createGroup,
  deleteGroup,
  getStorePermissionGroups,
  renameGroup,
  revertGroupToDefault,
  setGroupPermissions,
  type PermissionGroup,
} from "./groups";
import { buildGrantScope, hasPermission, roleDefaultPermissions, type GrantScope, type PermissionMode } from "./has-permission";

export function useHasPermission(keys: string | readonly string[], mode: PermissionMode = "any"): boolean {
  const { user, permissionGroup } = useAuth();
  const joined = typeof keys === "string" ? keys : keys.join("|");
  return useMemo(
    () => hasPermission(user, permissionGroup, joined.split("|"), mode),
    [user, permissionGroup, joined, mode],
  );
}

export function useOwnPermissionGroupId(): string | null {
  return useAuth().permissionGroup?.id ?? null;
}

/** The editor's scope: their group's keys, else (no group) their role defaults, as `hasPermission` holds them. */
export function useOwnGrantScope(): GrantScope {
  const { user, permissionGroup } = useAuth();
  return useMemo(
    () => buildGrantScope(user?.role, permissionGroup ? permissionGroup.permissions : roleDefaultPermissions(user?.role)),
    [user?.role, permissionGroup],
  );
}

export function usePermissionGroups() {
  const [groups, setGroups] = useState<PermissionGroup[]>([]);
  const [loading, setLoading] = useState(true);

  const reload = useCallback(async () => {
    try {
      setGroups(await getStorePermissionGroups());
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  const afterChange = useCallback(
    <A extends unknown[], R>(operation: (...args: A) => Promise<R>) =>
      async (...args: A): Promise<R> => {
        const result = await operation(...args);
        await reload();
        return result;
      },
    [reload],
  );

  return useMemo(
    () => ({
      groups,
      loading,
      reload,
      toggle: afterChange((groupId: string, key: string, on: boolean) => setGroupPermissions(groupId, [key], on)),
      toggleMany: afterChange(setGroupPermissions),
      createGroup: afterChange((name: string, basedOnRole: string) => createGroup(name, basedOnRole)),
      copyGroup: afterChange(copyGroup),
      revertToDefault: afterChange(revertGroupToDefault),
      renameGroup: afterChange(renameGroup),
      deleteGroup: afterChange(deleteGroup),
    }),
    [groups, loading, reload, afterChange],
  );
}
