"use client";

/** The Branches tab: the cloud's figures across the account's stores. */
import { FleetOverview } from "@/sync/fleet/fleet-overview";

export function BranchesTab() {
  return (
    <div className="flex flex-col gap-6">
      <FleetOverview />
    </div>
  );
}
