"use client";

/** The "Staff" settings tab: the roster and the deleted accounts, over one store choice. */
import { useState } from "react";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue, Tabs, TabsContent, TabsList, TabsTrigger } from "@/foundation/ui";
import { useAuth } from "../session/auth-provider";
import { useStore } from "../store/store-provider";
import { DeletedAccounts } from "./deleted-accounts";
import { StaffRoster } from "./staff-roster";
import { useDeletedUsers } from "./use-staff";

const ALL_STORES = "all";

export function StaffTab() {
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
    <Select value={choice} onValueChange={setChosen}>
      <SelectTrigger aria-label="Store" className="w-44">
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        <SelectItem value={ALL_STORES}>All Stores</SelectItem>
        {availableStores.map((store) => (
          <SelectItem key={String(store.id)} value={String(store.id)}>
            {String(store.name ?? store.id)}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  ) : null;

  return (
    <Tabs defaultValue="roster" className="flex flex-col gap-4">
      <TabsList>
        <TabsTrigger value="roster">Staff Roster</TabsTrigger>
        <TabsTrigger value="deleted">Deleted Accounts ({deletedCount})</TabsTrigger>
      </TabsList>
      <TabsContent value="roster">
        <StaffRoster storeId={storeId} storeFilter={storeFilter} />
      </TabsContent>
      <TabsContent value="deleted">
        <DeletedAccounts storeId={storeId} />
      </TabsContent>
    </Tabs>
  );
}
