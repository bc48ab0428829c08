"use client";

import Link from "next/link";
import { useRouter } from "next/navigation";
import { Suspense, useEffect, type ReactNode } from "react";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";
import { useHasPermission } from "@/identity";
import { AdjustmentHistory } from "@/stock/history/adjustment-history";
import { MovementLedger } from "@/stock/history/movement-ledger";
import { useInventoryAudit } from "@/stock/inventory-audit-context";
import { ServicesTab } from "../services-tab";
import { CatalogTab } from "./catalog-tab";
import { OverviewTab } from "./overview-tab";

export type InventoryTab = "overview" | "catalog" | "services" | "ledger" | "adjustments" | "audits" | "batches";

const HISTORY_PERMISSION = "view_stock_adjustment_history";

interface TabEntry {
  value: InventoryTab;
  label: string;
  history?: boolean;
}

const TABS: readonly TabEntry[] = [
  { value: "overview", label: "Overview" },
  { value: "catalog", label: "Catalog" },
  { value: "services", label: "Services" },
  { value: "ledger", label: "Movements", history: true },
  { value: "adjustments", label: "Adjustments", history: true },
];

/** Where a tab name sends the user instead, given their permissions; null keeps them on it. */
export function inventoryRedirect(tab: string, canSeeHistory: boolean): string | null {
  if (tab === "audits") return "/inventory/overview";
  if (tab === "batches") return "/inventory/catalog";
  if ((tab === "ledger" || tab === "adjustments") && !canSeeHistory) return "/inventory/overview";
  return null;
}

function TabBody({ tab }: { tab: InventoryTab }): ReactNode {
  switch (tab) {
    case "catalog":
      return (
        <Suspense fallback={<PageSkeleton layout="table" />}>
          <CatalogTab />
        </Suspense>
      );
    case "services":
      return <ServicesTab />;
    case "overview":
      return <OverviewTab />;
    case "ledger":
      return (
        <Suspense fallback={<PageSkeleton layout="tabbed-table" />}>
          <MovementLedger />
        </Suspense>
      );
    case "adjustments":
      return (
        <Suspense fallback={<PageSkeleton layout="tabbed-table" />}>
          <AdjustmentHistory />
        </Suspense>
      );
    default:
      return <PageSkeleton layout="tabbed-table" />;
  }
}

/** The inventory page: its tabs by permission, each tab at its own address. */
export function StockBatchManagement({ currentTab = "overview" }: { currentTab?: InventoryTab }) {
  const router = useRouter();
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const canSeeHistory = useHasPermission(HISTORY_PERMISSION);
  const redirect = permissionsKnown ? inventoryRedirect(currentTab, canSeeHistory) : null;
  const canCount = useHasPermission("perform_stock_audit");
  const { setIsAuditing } = useInventoryAudit();

  useEffect(() => {
    if (redirect) router.replace(redirect);
  }, [redirect, router]);

  // The audits address opens the count screen over the overview.
  useEffect(() => {
    if (permissionsKnown && currentTab === "audits" && canCount) setIsAuditing(true);
  }, [permissionsKnown, currentTab, canCount, setIsAuditing]);

  // The catalog, and the history pages for those who may open them, are loaded ahead.
  useEffect(() => {
    router.prefetch("/inventory/catalog");
    if (canSeeHistory) {
      router.prefetch("/inventory/ledger");
      router.prefetch("/inventory/adjustments");
    }
  }, [router, canSeeHistory]);

  const shown = redirect || !permissionsKnown ? null : currentTab === "audits" || currentTab === "batches" ? null : currentTab;
  const tabs = TABS.filter((entry) => !entry.history || canSeeHistory);

  return (
    <div className="flex flex-col gap-4" data-slot="inventory-workspace">
      {/* Each tab is its own address, so the tabs are links. */}
      <nav aria-label="Inventory sections" className="inline-flex h-9 w-fit items-center rounded-lg bg-muted p-[3px]" data-slot="inventory-tabs">
        {tabs.map((entry) => (
          <Link
            key={entry.value}
            href={`/inventory/${entry.value}`}
            aria-current={shown === entry.value ? "page" : undefined}
            className="inline-flex h-full items-center rounded-md px-3 text-sm font-medium text-foreground focus-visible:ring-[3px] focus-visible:ring-ring/50 focus-visible:outline-none aria-[current=page]:bg-background aria-[current=page]:shadow-sm"
          >
            {entry.label}
          </Link>
        ))}
      </nav>
      {shown ? <TabBody tab={shown} /> : <PageSkeleton layout="tabbed-table" />}
    </div>
  );
}
