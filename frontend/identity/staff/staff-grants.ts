/**
 * What the staff form may change under the editor's grant scope: an editor hands out only groups
 * whose keys they hold, and changes the PIN, role or group only of accounts holding no key they lack.
 */
import { isGroupEditable, roleDefaultPermissions, type GrantScope } from "../permissions/has-permission";
import type { PermissionGroup } from "../permissions/groups";

export const ACCOUNT_OUT_OF_SCOPE_TITLE =
  "This account has permissions you don't hold yourself, so you can't change its group or PIN - ask the store owner to make this change.";
export const GROUP_OUT_OF_SCOPE_MESSAGE = "You can't grant a permission you don't hold yourself - ask the store owner to change this.";

export type StaffAccess = {
  role: string | null;
  permission_group_id: string | null;
};

/** An account's keys: its live group's, else its role defaults. */
export function accountPermissions(account: StaffAccess, groups: readonly PermissionGroup[]): readonly string[] {
  const group = account.permission_group_id ? groups.find((candidate) => candidate.id === account.permission_group_id) : undefined;
  return group ? group.permissions : roleDefaultPermissions(account.role);
}

export function mayChangeAccountAccess(scope: GrantScope, account: StaffAccess, groups: readonly PermissionGroup[]): boolean {
  return isGroupEditable(scope, accountPermissions(account, groups));
}

export function grantableGroups(scope: GrantScope, groups: readonly PermissionGroup[]): PermissionGroup[] {
  return groups.filter((group) => isGroupEditable(scope, group.permissions));
}

export interface AccessChange {
  pin?: string | null;
  role?: string;
  permission_group_id?: string | null;
}

/**
 * The refusal of a staff write under the scope, or null when it may go ahead. `account` is the
 * account as stored, null for a new one.
 */
export function staffWriteRefusal(
  scope: GrantScope,
  groups: readonly PermissionGroup[],
  account: StaffAccess | null,
  change: AccessChange,
): string | null {
  if (scope.unrestricted) return null;
  const groupChanged = change.permission_group_id !== undefined && change.permission_group_id !== account?.permission_group_id;
  const roleChanged = change.role !== undefined && change.role !== account?.role;
  if (account && (Boolean(change.pin) || groupChanged || roleChanged) && !mayChangeAccountAccess(scope, account, groups)) {
    return ACCOUNT_OUT_OF_SCOPE_TITLE;
  }
  if (groupChanged || roleChanged || !account) {
    const next = { role: change.role ?? account?.role ?? null, permission_group_id: change.permission_group_id ?? account?.permission_group_id ?? null };
    const chosen = next.permission_group_id ? groups.find((group) => group.id === next.permission_group_id) : undefined;
    if (next.permission_group_id && !chosen) return GROUP_OUT_OF_SCOPE_MESSAGE;
    if (!isGroupEditable(scope, accountPermissions(next, groups))) return GROUP_OUT_OF_SCOPE_MESSAGE;
  }
  return null;
}
