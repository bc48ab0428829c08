/** Roles are compared lower-cased, with every character other than a-z and "_" dropped. */
export function normalizeRole(role: string | null | undefined): string {
  return (role ?? "").toLowerCase().replace(/[^a-z_]/g, "");
}

const ADMIN_ROLES: ReadonlySet<string> = new Set(["admin", "manager", "store_owner", "super_admin"]);
const FACTORY_RESET_ROLES: ReadonlySet<string> = new Set(["admin", "store_owner", "super_admin"]);
/** The two roles that pass every permission test, whatever their group. */
export const OWNER_ROLES: ReadonlySet<string> = new Set(["store_owner", "super_admin"]);

export function checkIsAdmin(role: string | null | undefined): boolean {
  return ADMIN_ROLES.has(normalizeRole(role));
}

export function checkCanFactoryReset(role: string | null | undefined): boolean {
  return FACTORY_RESET_ROLES.has(normalizeRole(role));
}
