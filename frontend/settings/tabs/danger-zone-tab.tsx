"use client";

/**
 * The Danger Zone tab: wiping this device's copy of the data, and the cloud account's own resets
 * and deletion request. The cloud checks the password; this device checks only the role first.
 */
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { AlertTriangleIcon, LoaderCircleIcon } from "lucide-react";
import { useId, useRef, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { Skeleton } from "@/foundation/ui/skeleton";
import { Textarea } from "@/foundation/ui/textarea";
import { checkCanFactoryReset, useHasPermission, verifyPin } from "@/identity";
import { UNFINISHED_COUNT_WIPE_NOTE, useUnfinishedStockCountOnDevice } from "@/stock/local-drafts";
import { apiClient } from "@/sync/api-client";
import { unsyncedWarningText, type UnsyncedWarning } from "../device-reset";
import { SettingsActionRow, SettingsCard } from "../settings-card";
import type { SettingsValue } from "../use-settings";

export const CLOUD_RESET_TYPES: readonly { type: string; label: string; description: string }[] = [
  { type: "sales", label: "Clear Sales", description: "Permanently deletes every sale record on the server (all devices, all time). Products and stock levels are not touched." },
  { type: "logs", label: "Clear Logs", description: "Permanently deletes the server's activity/audit log. Useful for a clean start before go-live, not for day-to-day use." },
  {
    type: "inventories",
    label: "Clear Inventory",
    description: "Permanently deletes every product and stock batch record on the server. Sales history referencing them is not deleted, but will show as missing products.",
  },
  { type: "customers", label: "Clear Customers", description: "Permanently deletes every customer record on the server, including loyalty/credit history attached to them." },
  { type: "stores", label: "Clear Terminals", description: "Permanently deletes every registered store/terminal (device) record. Devices will need to be re-linked." },
  {
    type: "all",
    label: "Nuke Everything (Full Reset)",
    description: "Deletes ALL of the above at once: sales, logs, products, stock batches, customers, and terminals. Equivalent to starting the cloud account over from zero.",
  },
];

const OWNER_ONLY_DEVICE = "Only the store owner can perform a factory reset.";
const OWNER_ONLY_CLOUD = "Only the store owner can reset cloud data.";

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

function DangerRow(props: { title: string; description: string; children: ReactNode }) {
  return <SettingsActionRow {...props} className="rounded-lg border border-destructive/40 p-4" />;
}

/** Resolves the pending question about unsynced changes with the user's answer. */
function useUnsyncedQuestion() {
  const [warning, setWarning] = useState<UnsyncedWarning | null>(null);
  const answer = useRef<((reset: boolean) => void) | null>(null);
  const ask = (next: UnsyncedWarning) =>
    new Promise<boolean>((resolve) => {
      answer.current = resolve;
      setWarning(next);
    });
  const reply = (reset: boolean) => {
    answer.current?.(reset);
    answer.current = null;
    setWarning(null);
  };
  return { warning, ask, reply };
}

function ThisDeviceCard({ isCloudLinked, handleResetDatabase }: Pick<SettingsValue, "isCloudLinked" | "handleResetDatabase">) {
  const canReset = useHasPermission("factory_reset");
  const [open, setOpen] = useState(false);
  const countOnDevice = useUnfinishedStockCountOnDevice(open);
  const unsynced = useUnsyncedQuestion();

  const confirm = async (pin?: string) => {
    if (!canReset) return void toast.error(OWNER_ONLY_DEVICE);
    if (!pin) return void toast.error("PIN is required");
    if (!(await verifyPin(pin))) return void toast.error("Invalid PIN");
    try {
      await handleResetDatabase(unsynced.ask);
    } catch (error) {
      console.error("Factory reset failed", error);
      toast.error(messageOf(error, "Failed to reset the database."));
    }
  };

  const linkedText = isCloudLinked
    ? "This will permanently delete all local data: products, sales, customers, and expenses, and disconnect this device from cloud sync. Your staff logins will remain, and you can re-link your cloud account afterward. This cannot be undone."
    : "This will permanently delete all local data: products, sales, customers, and expenses. Your login account will remain. This cannot be undone.";

  return (
    <SettingsCard title="This Device" description="Affects only the copy of the data stored on this device/browser. Nothing on the server or on your other devices is touched.">
      <DangerRow
        title="Factory Reset"
        description={
          isCloudLinked
            ? "Permanently deletes all local data on this device (products, sales, customers, expenses) and disconnects it from cloud sync. Your staff logins remain, and you can re-link your cloud account afterward. Any data still on the server, or on other devices, is not affected."
            : "Permanently deletes all local data on this device (products, sales, customers, expenses). Your login account remains. There is no cloud copy to fall back on in local-only mode, so this data cannot be recovered."
        }
      >
        {canReset ? (
          <Button type="button" variant="destructive" onClick={() => setOpen(true)}>
            Reset This Device
          </Button>
        ) : (
          <p className="text-sm font-medium">{OWNER_ONLY_DEVICE}</p>
        )}
      </DangerRow>
      <ConfirmDialog
        open={open}
        onOpenChange={setOpen}
        title="Factory Reset"
        description={countOnDevice ? `${linkedText} ${UNFINISHED_COUNT_WIPE_NOTE}` : linkedText}
        confirmLabel="Reset All Data"
        requirePin
        onConfirm={confirm}
      />
      <ConfirmDialog
        open={unsynced.warning !== null}
        onOpenChange={(next) => !next && unsynced.reply(false)}
        title="Changes not yet in the cloud"
        description={
          unsynced.warning && (
            <>
              <span className="block">{unsyncedWarningText(unsynced.warning.pending)}</span>
              {unsynced.warning.syncError && <span className="mt-2 block">{unsynced.warning.syncError}</span>}
            </>
          )
        }
        confirmLabel="Reset Anyway"
        onConfirm={() => unsynced.reply(true)}
      />
    </SettingsCard>
  );
}

interface PasswordDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  title: string;
  description: string;
  confirmLabel: string;
  busyLabel: string;
  /** Answers true when the dialog may close. */
  onConfirm(password: string): Promise<boolean>;
  children?: ReactNode;
}

/** Asks for the account password before a cloud request; the password is cleared whenever it closes. */
function PasswordDialog({ open, onOpenChange, title, description, confirmLabel, busyLabel, onConfirm, children }: PasswordDialogProps) {
  const fieldId = useId();
  const [password, setPassword] = useState("");
  const [running, setRunning] = useState(false);
  const close = (next: boolean) => {
    if (next || running) return;
    setPassword("");
    onOpenChange(false);
  };
  const confirm = async () => {
    setRunning(true);
    try {
      if (await onConfirm(password)) {
        setPassword("");
        onOpenChange(false);
      }
    } finally {
      setRunning(false);
    }
  };
  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent showCloseButton={false}>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <form
          className="flex flex-col gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            if (password.trim() && !running) void confirm();
          }}
        >
          {children}
          <div className="flex flex-col gap-1.5">
            <Label htmlFor={fieldId}>Enter your password to confirm</Label>
            <Input id={fieldId} type="password" autoComplete="current-password" value={password} onChange={(event) => setPassword(event.target.value)} />
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" disabled={running} onClick={() => close(false)}>
              Cancel
            </Button>
            <Button type="submit" variant="destructive" disabled={!password.trim() || running}>
              {running && <LoaderCircleIcon aria-hidden="true" className="animate-spin" />}
              {running ? busyLabel : confirmLabel}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}

function AccountDeletion({ profile, refetch }: { profile: Record<string, unknown>; refetch(): void }) {
  const reasonId = useId();
  const [open, setOpen] = useState(false);
  const [reason, setReason] = useState("");
  const requestedAt = profile.deletion_requested_at;

  const cancelRequest = async () => {
    try {
      await apiClient.cancelAccountDeletion();
      toast.success("Account deletion request cancelled successfully.");
      refetch();
    } catch (error) {
      toast.error(messageOf(error, "Failed to cancel deletion request"));
    }
  };

  const request = async (password: string) => {
    if (!reason.trim()) {
      toast.error("Please provide a reason for the deletion request");
      return false;
    }
    try {
      await apiClient.requestAccountDeletion({ reason: reason.trim(), password });
    } catch (error) {
      toast.error(messageOf(error, "Failed to request account deletion"));
      return false;
    }
    toast.success("Account deletion requested successfully.");
    refetch();
    setReason("");
    return true;
  };

  return (
    <section aria-labelledby={`${reasonId}-heading`} className="flex flex-col gap-3 border-t pt-4">
      <div className="flex flex-col gap-1">
        <h3 id={`${reasonId}-heading`} className="text-sm font-medium">
          Account Deletion
        </h3>
        <p className="text-sm text-muted-foreground">
          Requests your whole admin account be reviewed and removed by a super admin. Not immediate - someone reviews it first, and you can cancel the request any time before then.
        </p>
      </div>
      {requestedAt ? (
        <div role="status" className="flex flex-col gap-1 rounded-lg border border-destructive/40 p-3 text-sm">
          <p className="flex items-center gap-2 font-medium">
            <AlertTriangleIcon aria-hidden="true" className="size-4 text-destructive" />
            Account deletion requested
          </p>
          <p>{`Reason: ${typeof profile.deletion_reason === "string" && profile.deletion_reason ? profile.deletion_reason : "No reason provided"}`}</p>
          <div>
            <Button type="button" variant="link" className="h-auto p-0" onClick={() => void cancelRequest()}>
              Cancel Request
            </Button>
          </div>
        </div>
      ) : (
        <div>
          <Button type="button" variant="destructive" onClick={() => setOpen(true)}>
            Request Account Deletion
          </Button>
        </div>
      )}
      <PasswordDialog
        open={open}
        onOpenChange={setOpen}
        title="Request Account Deletion"
        description="Your account will be reviewed for deletion. This is not immediate, an admin will process your request."
        confirmLabel="Request Deletion"
        busyLabel="Submitting..."
        onConfirm={request}
      >
        <div className="flex flex-col gap-1.5">
          <Label htmlFor={reasonId}>Reason for deletion</Label>
          <Textarea id={reasonId} placeholder="Tell us why you're leaving..." value={reason} onChange={(event) => setReason(event.target.value)} />
        </div>
      </PasswordDialog>
    </section>
  );
}

function CloudDataCard() {
  const queryClient = useQueryClient();
  const profileKey = queryKeys.account.currentUser();
  const profile = useQuery({ queryKey: profileKey.queryKey, meta: profileKey.meta, queryFn: () => apiClient.getProfile(), retry: false });
  const [showOptions, setShowOptions] = useState(false);
  const [resetting, setResetting] = useState<(typeof CLOUD_RESET_TYPES)[number] | null>(null);
  const role = typeof profile.data?.role === "string" ? profile.data.role : null;
  const refetch = () => void queryClient.invalidateQueries({ queryKey: profileKey.queryKey });

  const reset = async (password: string) => {
    if (!resetting) return true;
    if (!checkCanFactoryReset(role)) {
      toast.error(OWNER_ONLY_CLOUD);
      return true;
    }
    try {
      await apiClient.resetData(resetting.type, password);
    } catch (error) {
      toast.error(messageOf(error, "Reset failed"));
      return false;
    }
    toast.success(`${resetting.label} completed`);
    return true;
  };

  return (
    <SettingsCard
      title="Cloud Data"
      description="These actions delete data directly on the server, affecting every device synced to this account. Not the same as This Device's Factory Reset, which only wipes the local copy on one device. Cannot be undone."
    >
      {profile.isPending ? (
        <Skeleton className="h-10 w-full" aria-label="Loading the cloud account" />
      ) : !checkCanFactoryReset(role) ? (
        <p className="text-sm font-medium">{OWNER_ONLY_CLOUD}</p>
      ) : (
        <>
          {showOptions ? (
            <div className="flex flex-col gap-3">
              {CLOUD_RESET_TYPES.map((option) => (
                <DangerRow key={option.type} title={option.label} description={option.description}>
                  <Button type="button" variant="destructive" onClick={() => setResetting(option)}>
                    {option.label}
                  </Button>
                </DangerRow>
              ))}
            </div>
          ) : (
            <div>
              <Button type="button" variant="outline" onClick={() => setShowOptions(true)}>
                Show cloud data reset options
              </Button>
            </div>
          )}
        </>
      )}
      {profile.data && <AccountDeletion profile={profile.data} refetch={refetch} />}
      <PasswordDialog
        open={resetting !== null}
        onOpenChange={(next) => !next && setResetting(null)}
        title={resetting?.label ?? ""}
        description={resetting?.description ?? ""}
        confirmLabel="Confirm Reset"
        busyLabel="Resetting..."
        onConfirm={reset}
      />
    </SettingsCard>
  );
}

export function DangerZoneTab(settings: SettingsValue) {
  return (
    <>
      <p className="text-sm text-muted-foreground">
        Everything below is destructive and, in most cases, irreversible. Read each card&apos;s description before confirming. The two sections below have different blast radii.
      </p>
      <ThisDeviceCard isCloudLinked={settings.isCloudLinked} handleResetDatabase={settings.handleResetDatabase} />
      <CloudDataCard />
    </>
  );
}
