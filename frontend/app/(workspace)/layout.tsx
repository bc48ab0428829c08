import type { ReactNode } from "react";
import { DashboardLayout } from "@/shell/dashboard-layout";
import { InventoryAuditOverlay } from "@/stock/count-screen/inventory-audit-overlay";
import { InventoryAuditProvider } from "@/stock/inventory-audit-context";

// Every signed-in page shares this group layout: the count-session provider around the
// signed-in layout (which holds the page) and the count overlay.
export default function WorkspaceLayout({ children }: { children: ReactNode }) {
  return (
    <InventoryAuditProvider>
      <DashboardLayout>{children}</DashboardLayout>
      <InventoryAuditOverlay />
    </InventoryAuditProvider>
  );
}
