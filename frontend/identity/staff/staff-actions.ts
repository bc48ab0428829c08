"use client";

/** The roster's row actions with their refusals, confirmations and toasts. */
import { toast } from "sonner";
import { isBootstrapAccount, staffFullName } from "./staff-display";
import type { StaffRow } from "./staff-records";
import { useMutateUser } from "./use-staff";

export function recoveredMessage(name: string): string {
  return `Staff account "${name}" recovered as Inactive. You can reactivate them from the Staff Roster when ready.`;
}

/** Refuses a change of the bootstrap account with its toast; true when the row may be changed. */
export function refuseBootstrap(row: StaffRow, what: "edited" | "deactivated" | "deleted"): boolean {
  if (!isBootstrapAccount(row)) return true;
  toast.error(`Default admin cannot be ${what}`);
  return false;
}

export function useStaffActions() {
  const { update, remove, restore } = useMutateUser();

  const setActive = async (row: StaffRow, active: boolean) => {
    try {
      await update.mutateAsync({ id: row.id, patch: { is_active: active ? 1 : 0 } });
      toast.success(active ? "Staff account reactivated" : "Staff account deactivated");
    } catch (error) {
      console.error("Failed to change staff account status", error);
      toast.error(active ? "Failed to reactivate staff account" : "Failed to deactivate staff account");
    }
  };

  /** Recovers a deleted account; the refusal's own text when it is refused. */
  const recover = async (row: StaffRow) => {
    try {
      await restore.mutateAsync(row.id);
      toast.success(recoveredMessage(staffFullName(row)));
    } catch (error) {
      const message = error instanceof Error && error.message ? error.message : "Failed to recover staff account";
      toast.error(message);
    }
  };

  const removeAccount = async (row: StaffRow) => {
    const name = staffFullName(row);
    try {
      await remove.mutateAsync(row.id);
      toast.success(`Staff account "${name}" deleted. Past records remain preserved.`, {
        action: { label: "Undo", onClick: () => void recover(row) },
      });
    } catch (error) {
      console.error("Failed to delete staff account", error);
      toast.error("Failed to delete staff account");
    }
  };

  return { setActive, recover, removeAccount };
}
