"use client";

/**
 * The Data & Sync tab: the cloud link and manual sync, the automatic sync settings, whole-database
 * backup and restore (undo in the browser), the full resync and, for demo stores, the demo data.
 * The panel holds only its dialogs' state; the actions are the settings area's.
 */
import { CloudIcon, DownloadIcon, HardDriveIcon, RefreshCwIcon, RotateCcwIcon, UploadIcon } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { isDesktopHost } from "@/foundation/host/bridge";
import { getLastSyncTime } from "@/foundation/storage/named-keys";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { Label } from "@/foundation/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";
import { EditableSettingsCard, SettingsActionRow, SettingsCard, SettingSwitch, SettingValue, enabledText } from "../settings-card";
import type { SettingsValue } from "../use-settings";
import { AUTO_SYNC_INTERVALS, autoSyncIntervalLabel } from "../store-settings";
import { DemoDataCard } from "./demo-data-card";

const RESTORE_WARNING =
  "This will permanently overwrite all data currently on this device (products, sales, customers, and expenses) with the contents of the backup file. This cannot be undone.";

function ActionRow(props: { title: string; description: string; children: ReactNode }) {
  return <SettingsActionRow {...props} className="border-t pt-4 first:border-t-0 first:pt-0" />;
}

function LinkStatus(settings: SettingsValue) {
  const { isCloudLinked, handleSync, setSyncAfterLink, setIsCloudLinkOpen } = settings;
  if (isCloudLinked) {
    const lastSync = getLastSyncTime();
    return (
      <div className="flex flex-col gap-3 rounded-lg border p-4 sm:flex-row sm:items-center sm:justify-between">
        <div className="flex items-center gap-3">
          <CloudIcon aria-hidden="true" className="size-5 text-primary" />
          <div>
            <p className="text-sm font-medium">Connected to Cloud</p>
            <p className="text-sm text-muted-foreground">{`Last synced: ${lastSync ? lastSync.toLocaleString() : "Never"}`}</p>
          </div>
        </div>
        <Button type="button" onClick={() => void handleSync()}>
          <RefreshCwIcon aria-hidden="true" />
          Sync Now
        </Button>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-3 rounded-lg border p-4 sm:flex-row sm:items-center sm:justify-between">
      <div className="flex items-center gap-3">
        <HardDriveIcon aria-hidden="true" className="size-5 text-muted-foreground" />
        <div>
          <p className="text-sm font-medium">Local Mode (Not Linked)</p>
          <p className="text-sm text-muted-foreground">Connect your cloud account to enable sync</p>
        </div>
      </div>
      <div className="flex flex-wrap gap-2">
        <Button
          type="button"
          variant="outline"
          onClick={() => {
            setSyncAfterLink(false);
            setIsCloudLinkOpen(true);
          }}
        >
          Link Account
        </Button>
        <Button type="button" onClick={() => void handleSync()}>
          Link &amp; Sync
        </Button>
      </div>
    </div>
  );
}

function AutomationCard(settings: SettingsValue) {
  const { autoSyncEnabled, setAutoSyncEnabled, autoSyncInterval, setAutoSyncInterval, handleSaveAutoSyncSettings } = settings;
  const known = AUTO_SYNC_INTERVALS.some((choice) => String(choice.value) === autoSyncInterval);
  return (
    <EditableSettingsCard
      title="Background Automation"
      saveLabel="Save Auto-Sync Settings"
      onSave={handleSaveAutoSyncSettings}
      view={
        <dl className="grid gap-4 sm:grid-cols-2">
          <SettingValue label="Auto-Sync Changes" value={enabledText(autoSyncEnabled)} />
          {autoSyncEnabled && <SettingValue label="Sync Interval" value={autoSyncIntervalLabel(autoSyncInterval)} />}
        </dl>
      }
      edit={
        <>
          <SettingSwitch label="Auto-Sync Changes" description="Automatically push and pull data when online." checked={autoSyncEnabled} onCheckedChange={setAutoSyncEnabled} />
          {autoSyncEnabled && (
            <div className="flex flex-col gap-1.5">
              <Label htmlFor="auto-sync-interval">Sync Interval</Label>
              <Select value={autoSyncInterval} onValueChange={setAutoSyncInterval}>
                <SelectTrigger id="auto-sync-interval" className="w-full sm:w-64">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {!known && <SelectItem value={autoSyncInterval}>{autoSyncIntervalLabel(autoSyncInterval)}</SelectItem>}
                  {AUTO_SYNC_INTERVALS.map((choice) => (
                    <SelectItem key={choice.value} value={String(choice.value)}>
                      {choice.label}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </div>
          )}
        </>
      }
    />
  );
}

type Confirming = "restore" | "undo" | "resync" | null;

function BackupSection(settings: SettingsValue) {
  const { isCloudLinked, handleDownloadBackup, handleRestoreBackupDesktop, handleRestoreBackup, handleUndoLastRestore, handleForceFullResync } = settings;
  const desktop = isDesktopHost();
  const picker = useRef<HTMLInputElement>(null);
  const [chosen, setChosen] = useState<File | null>(null);
  const [confirming, setConfirming] = useState<Confirming>(null);

  const closeRestore = (open: boolean) => {
    if (open) return;
    setConfirming(null);
    setChosen(null);
    // Cleared whether confirmed or not, so the same file can be chosen again.
    if (picker.current) picker.current.value = "";
  };

  return (
    <SettingsCard title="Backup & Restore">
      <ActionRow title="Download Local Backup" description="Save a full copy of this device's data as a .klv file.">
        <Button type="button" variant="outline" onClick={() => void handleDownloadBackup()}>
          <DownloadIcon aria-hidden="true" />
          Download
        </Button>
      </ActionRow>
      <ActionRow title="Restore from File" description="Overwrite all data on this device with the contents of a .klv backup file. This cannot be undone.">
        <Button type="button" variant="outline" onClick={() => (desktop ? setConfirming("restore") : picker.current?.click())}>
          <UploadIcon aria-hidden="true" />
          Restore
        </Button>
        {!desktop && (
          <input
            ref={picker}
            type="file"
            accept=".klv"
            className="hidden"
            aria-label="Backup file to restore"
            onChange={(event) => {
              const file = event.target.files?.[0] ?? null;
              if (!file) return;
              setChosen(file);
              setConfirming("restore");
            }}
          />
        )}
      </ActionRow>
      {!desktop && (
        <ActionRow title="Undo Last Restore" description="Recovers this device's data as it stood immediately before the most recent restore, if one was done this session.">
          <Button type="button" variant="outline" onClick={() => setConfirming("undo")}>
            <RotateCcwIcon aria-hidden="true" />
            Undo
          </Button>
        </ActionRow>
      )}
      {isCloudLinked && (
        <ActionRow
          title="Force Full Resync"
          description="Re-downloads every record from the cloud from scratch, instead of only what changed since the last sync. Use this if data on another device doesn't match what this device shows after an ordinary sync. Can take a while on a large catalog or a slow connection."
        >
          <Button type="button" variant="outline" onClick={() => setConfirming("resync")}>
            <RefreshCwIcon aria-hidden="true" />
            Resync
          </Button>
        </ActionRow>
      )}

      <ConfirmDialog
        open={confirming === "restore"}
        onOpenChange={closeRestore}
        title="Restore from backup?"
        description={RESTORE_WARNING}
        confirmLabel={desktop ? "Choose Backup File" : "Restore Data"}
        onConfirm={() => {
          if (desktop) void handleRestoreBackupDesktop();
          else if (chosen) void handleRestoreBackup({ target: { files: [chosen] } });
        }}
      />
      <ConfirmDialog
        open={confirming === "undo"}
        onOpenChange={(open) => !open && setConfirming(null)}
        title="Undo the last restore?"
        description="This will overwrite the current data on this device with whatever was here immediately before the most recent restore. If no restore has been done this session, there's nothing to undo."
        confirmLabel="Undo Restore"
        onConfirm={() => void handleUndoLastRestore()}
      />
      <ConfirmDialog
        open={confirming === "resync"}
        onOpenChange={(open) => !open && setConfirming(null)}
        title="Force a full resync?"
        description="Re-downloads every record from the cloud from scratch instead of only recent changes. This device's own not-yet-synced changes are pushed first and are never discarded, but a large catalog can take a while to re-download."
        confirmLabel="Resync Everything"
        onConfirm={() => void handleForceFullResync()}
      />
    </SettingsCard>
  );
}

export function DataPanel(settings: SettingsValue) {
  return (
    <>
      <SettingsCard title="Data Synchronization" description="Manage offline data and cloud backups.">
        <LinkStatus {...settings} />
      </SettingsCard>
      <AutomationCard {...settings} />
      <BackupSection {...settings} />
      {Number(settings.storeProfile?.is_demo ?? 0) === 1 && <DemoDataCard />}
    </>
  );
}
