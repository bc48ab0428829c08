"use client";

// Page guard: administrators and stock managers pass, sales staff only where the page allows
// them, and a named permission must be held as well.
import { useRouter } from "next/navigation";
import { useEffect, type ReactNode } from "react";
import { toast } from "sonner";
import { useGuardSession, type GuardSession } from "./guard-session";

interface RequireRoleProps {
  children: ReactNode;
  allowSalesStaff?: boolean;
  permission?: string;
}

function normalizedRole(role: string | null): string {
  return (role ?? "").toLowerCase().replace(/[^a-z_]/g, "");
}

export function isAllowed(session: GuardSession, allowSalesStaff: boolean, permission?: string): boolean {
  const roleAllowed =
    session.isAdmin || session.canManageStockBatch || (allowSalesStaff && normalizedRole(session.role) === "sales_staff");
  return roleAllowed && (permission === undefined || session.hasPermission(permission));
}

export function RequireRole({ children, allowSalesStaff = false, permission }: RequireRoleProps) {
  const session = useGuardSession();
  const router = useRouter();
  const allowed = isAllowed(session, allowSalesStaff, permission);
  const refused = session.isAuthenticated && !allowed;

  useEffect(() => {
    if (!refused) return;
    toast.error("You don't have permission to access this page");
    router.replace("/dashboard");
  }, [refused, router]);

  return session.isAuthenticated && allowed ? children : null;
}
