"use client";

/** Whether the count screen is open, shared by the inventory page, the shell and the overlay. */
import { createContext, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { installStockAuditDraftLifecycle } from "./audit-drafts";

interface InventoryAuditContextValue {
  isAuditing: boolean;
  setIsAuditing(open: boolean): void;
}

const InventoryAuditContext = createContext<InventoryAuditContextValue | null>(null);

export function InventoryAuditProvider({ children }: { children: ReactNode }) {
  const [isAuditing, setIsAuditing] = useState(false);
  useEffect(() => installStockAuditDraftLifecycle(), []);
  const value = useMemo(() => ({ isAuditing, setIsAuditing }), [isAuditing]);
  return <InventoryAuditContext.Provider value={value}>{children}</InventoryAuditContext.Provider>;
}

export function useInventoryAudit(): InventoryAuditContextValue {
  const value = useContext(InventoryAuditContext);
  if (!value) throw new Error("useInventoryAudit must be used within an InventoryAuditProvider");
  return value;
}
