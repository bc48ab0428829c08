"use client";

/**
 * /customers: the overview of the customer base, the directory with each customer's profile, the
 * activity list of sales to customers, and the loyalty program. The tab lives in the address.
 */
import { useQuery } from "@tanstack/react-query";
import { usePathname, useRouter, useSearchParams } from "next/navigation";
import { useEffect, useMemo, useState } from "react";
import { getLocalTodayDate } from "@/foundation/format/dates";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { queryKeys } from "@/foundation/query/query-keys";
import { ResponsiveTabLabel, Tabs, TabsContent, TabsList, TabsTrigger } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { usePullToRefreshHandler } from "@/shell/pull-to-refresh";
import { getLoyaltyTiers } from "../loyalty";
import { LoyaltyTab } from "../loyalty-tab";
import { useCustomers } from "../use-customer-queries";
import { ActivityTab, type HistoryFilter } from "./activity-tab";
import { AddCustomerDialog } from "./customer-form-dialogs";
import { tierList, toCustomerView } from "./customer-view";
import { DirectoryTab } from "./directory-tab";
import { OverviewTab } from "./overview-tab";

const TABS = ["overview", "directory", "activity", "loyalty"] as const;
type Tab = (typeof TABS)[number];
const tabOf = (value: string | null): Tab => (TABS as readonly string[]).includes(value ?? "") ? (value as Tab) : "overview";

export function CustomerManagement() {
  const router = useRouter();
  const pathname = usePathname();
  const params = useSearchParams();
  const tab = tabOf(params.get("tab"));
  const { isAuthenticated: permissionsKnown } = useGuardSession();
  const canManage = useHasPermission("manage_customers");

  const customersQuery = useCustomers();
  const tiersQuery = useQuery({ ...queryKeys.loyalty.tiers(), queryFn: getLoyaltyTiers });
  const storeTiers = useMemo(() => tiersQuery.data ?? [], [tiersQuery.data]);
  const tiers = useMemo(() => tierList(storeTiers), [storeTiers]);
  const customers = useMemo(() => {
    const today = getLocalTodayDate();
    return (customersQuery.data ?? []).map((row) => toCustomerView(row, tiers, today));
  }, [customersQuery.data, tiers]);

  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [history, setHistory] = useState<HistoryFilter | null>(null);
  const [adding, setAdding] = useState(false);

  const replaceParams = (change: (next: URLSearchParams) => void) => {
    const next = new URLSearchParams(params.toString());
    change(next);
    const query = next.toString();
    router.replace(query ? `${pathname}?${query}` : pathname, { scroll: false });
  };
  const showTab = (next: Tab) => replaceParams((search) => search.set("tab", next));

  // Once the permissions are known, so a manager's reload with `?action=add` still opens the dialog.
  const addAsked = params.get("action") === "add";
  useEffect(() => {
    if (!permissionsKnown || !addAsked) return;
    if (canManage) setAdding(true);
    replaceParams((search) => search.delete("action"));
  }, [permissionsKnown, addAsked, canManage]);

  usePullToRefreshHandler(() => customersQuery.refetch());

  // The chip follows an edit of the customer's name.
  const shownHistory = history && { ...history, name: customers.find((c) => c.id === history.customerId)?.name ?? history.name };

  const viewHistory = (customerId: string, name: string) => {
    setHistory({ customerId, name });
    showTab("activity");
  };

  return (
    <div className="grid gap-4 p-4 md:p-6">
      <Tabs value={tab} onValueChange={(value) => showTab(value as Tab)}>
        <TabsList aria-label="Customer sections">
          <TabsTrigger value="overview">Overview</TabsTrigger>
          <TabsTrigger value="directory">Directory</TabsTrigger>
          <TabsTrigger value="activity">Activity</TabsTrigger>
          <TabsTrigger value="loyalty">
            <ResponsiveTabLabel long="Loyalty Program" short="Loyalty" />
          </TabsTrigger>
        </TabsList>
        <TabsContent value="overview">
          <OverviewTab customers={customers} tiers={tiers} />
        </TabsContent>
        <TabsContent value="directory">
          <DirectoryTab
            customers={customers}
            storeTiers={storeTiers}
            loading={customersQuery.isLoading}
            failed={customersQuery.isError}
            onRetry={() => void customersQuery.refetch()}
            selectedId={selectedId}
            onSelect={setSelectedId}
            onAdd={() => setAdding(true)}
            onViewHistory={viewHistory}
          />
        </TabsContent>
        <TabsContent value="activity">
          <ActivityTab history={shownHistory} onClearHistory={() => setHistory(null)} />
        </TabsContent>
        <TabsContent value="loyalty">
          <LoyaltyTab />
        </TabsContent>
      </Tabs>
      <AddCustomerDialog
        open={adding}
        onClose={() => setAdding(false)}
        onCreated={(id) => {
          setSelectedId(id);
          showTab("directory");
        }}
      />
    </div>
  );
}
