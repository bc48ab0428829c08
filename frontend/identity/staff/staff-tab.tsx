"use client";

/** The "Staff" settings tab: the roster, the activity and the deleted accounts, over one store choice. */
import { useState, type ReactNode } from "react";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "@/foundation/ui";
import { useAuth } from "../session/auth-provider";
import { useStore } from "../store/store-provider";
import { DeletedAccounts } from "./deleted-accounts";
import { StaffRoster } from "./staff-roster";
import { StoreChoice } from "./store-choice";
import { useDeletedUsers } from "./use-staff";

const ALL_STORES = "all";

/** `activity` is the "Activities" sub-tab, drawn by the activity log above this layer. */
export function StaffTab({ activity }: { activity?: ReactNode }) {
  const { isAdmin } = useAuth();
  const { activeStoreId, availableStores } = useStore();
  const [chosen, setChosen] = useState<string | null>(null);
  const severalStores = availableStores.length > 1;
  const choice = chosen ?? activeStoreId ?? ALL_STORES;
  // `null` lists every store; `undefined` the active one.
  const storeId = severalStores ? (choice === ALL_STORES ? null : choice) : undefined;
  const deletedCount = useDeletedUsers(storeId).data?.length ?? 0;
  if (!isAdmin) return null;

  const storeFilter = severalStores ? (
    <StoreChoice stores={availableStores} value={choice} onChange={setChosen} allValue={ALL_STORES} aria-label="Store" className="w-44" />
  ) : null;

  return (
    <Tabs defaultValue="roster" className="flex flex-col gap-4">
      <TabsList>
        <TabsTrigger value="roster">Staff Roster</TabsTrigger>
        {activity && <TabsTrigger value="activity">Activities</TabsTrigger>}
        <TabsTrigger value="deleted">Deleted Accounts ({deletedCount})</TabsTrigger>
      </TabsList>
      <TabsContent value="roster">
        <StaffRoster storeId={storeId} storeFilter={storeFilter} />
      </TabsContent>
      {activity && <TabsContent value="activity">{activity}</TabsContent>}
      <TabsContent value="deleted">
        <DeletedAccounts storeId={storeId} />
      </TabsContent>
    </Tabs>
  );
}
