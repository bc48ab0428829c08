"use client";

/**
 * What this till believes about its own sync and stock, read from its local database. Opening the
 * panel writes nothing; its one writing action is the confirmed rebuild of diverged batches.
 */
import { useQuery } from "@tanstack/react-query";
import { format } from "date-fns";
import { ClipboardCopyIcon, DownloadIcon, RefreshCwIcon, SendIcon, WrenchIcon } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { useStore } from "@/identity";
import { foldStockQuantities } from "@/stock/stock-integrity";
import { getDeviceLabel } from "@/sync/device-identity";
import { buildReport, collectDeviceDiagnostics, downloadDiagnosticsReport, sendDiagnosticsReport, type DeviceDiagnostics } from "@/sync/diagnostics";
import { SettingsCard } from "../settings-card";
import { ageText, deviceHeaderFields, windowAgeText } from "./header-fields";

const STUCK_SHOWN = 15;
const COPIED_MS = 2000;
const DOT = " \u00b7 ";

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);
const signed = (units: number) => `${units >= 0 ? "+" : ""}${units}`;

function Row({ label, value, children }: { label: ReactNode; value?: ReactNode; children?: ReactNode }) {
  return (
    <li className="flex flex-col gap-0.5 border-b py-2 last:border-b-0">
      <div className="flex items-baseline justify-between gap-4 text-sm">
        <span className="font-medium break-all">{label}</span>
        {value !== undefined && <span className="text-right tabular-nums">{value}</span>}
      </div>
      {children}
    </li>
  );
}

function Note({ children }: { children: ReactNode }) {
  return <p className="text-sm text-muted-foreground">{children}</p>;
}

function QueueCard({ figures }: { figures: DeviceDiagnostics }) {
  return (
    <SettingsCard title={`Waiting to reach the cloud (${figures.queueTotal})`}>
      {figures.queue.length === 0 ? (
        <Note>Nothing queued. Everything this device has changed is on the server.</Note>
      ) : (
        <ul>
          {figures.queue.map((table) => (
            <Row key={table.table_name} label={table.table_name} value={`${table.pending} pending${table.retrying > 0 ? `, ${table.retrying} retrying` : ""}`}>
              {table.last_error && <p className="text-sm break-words text-destructive">{table.last_error}</p>}
            </Row>
          ))}
        </ul>
      )}
      {(figures.crashTelemetryQueued > 0 || figures.conflicts > 0) && (
        <ul>
          {figures.crashTelemetryQueued > 0 && <Row label="of which crash reports" value={`${figures.crashTelemetryQueued} (the dashboard count excludes these)`} />}
          {figures.conflicts > 0 && <Row label="Unresolved conflicts" value={figures.conflicts} />}
        </ul>
      )}
    </SettingsCard>
  );
}

function SyncWindowsCard({ figures, now }: { figures: DeviceDiagnostics; now: number }) {
  return (
    <SettingsCard title="How far each table has synced">
      <ul>
        {figures.syncState.map((window) => (
          <Row key={window.table_name} label={window.table_name} value={windowAgeText(window.last_synced_at, now)}>
            {window.server_cursor && <Note>stopped partway through a page</Note>}
          </Row>
        ))}
      </ul>
    </SettingsCard>
  );
}

function StockCard({ figures, onRebuild }: { figures: DeviceDiagnostics; onRebuild(): void }) {
  const { integrity, deltas } = figures;
  return (
    <SettingsCard title="Stock the log cannot explain">
      <ul>
        <Row label="Batches checked" value={integrity.checked} />
        <Row label="Disagree with their own history" value={integrity.diverged}>
          {integrity.diverged > 0 && <Note>{`net ${signed(integrity.netUnitDelta)} units`}</Note>}
        </Row>
        <Row label="Hold more stock than their history accounts for" value={integrity.unreconstructable} />
        <Row label="Waiting on a delta, not yet comparable" value={integrity.pending} />
        <Row label="Stock updates not yet applied" value={deltas.total} />
        {deltas.chronic !== 0 && <Row label="of those, stuck 10+ rounds" value={deltas.chronic} />}
        {deltas.productMissing !== 0 && <Row label="whose product is gone locally" value={`${deltas.productMissing} — a resync will not clear these`} />}
      </ul>
      {integrity.diverged > 0 && (
        <div>
          <Button type="button" variant="outline" onClick={onRebuild}>
            <WrenchIcon aria-hidden="true" />
            {`Rebuild ${integrity.diverged} batch${integrity.diverged === 1 ? "" : "es"} from history`}
          </Button>
        </div>
      )}
    </SettingsCard>
  );
}

function ProblemCards({ figures, now }: { figures: DeviceDiagnostics; now: number }) {
  const outcome = figures.lastSyncOutcome;
  return (
    <>
      {figures.missingTables.length > 0 && (
        <SettingsCard title="Tables missing from this device">
          <p className="text-sm">{figures.missingTables.join(", ")}</p>
        </SettingsCard>
      )}
      {outcome && !outcome.success && (
        <SettingsCard title="The last sync attempt failed">
          <p className="text-sm">{`${ageText(outcome.at, now)}${DOT}${outcome.reason ?? "unknown reason"}`}</p>
          <Note>
            &quot;Last synced&quot; above only moves when a round succeeds, so a device failing every attempt looks the same as one that simply has not synced yet. This is the
            attempt.
          </Note>
        </SettingsCard>
      )}
      {figures.conflictGroups.length > 0 && (
        <SettingsCard title="Changes the server refused outright">
          <Note>Dropped, not retried — the store&apos;s change is gone unless something later supersedes it.</Note>
          <ul>
            {figures.conflictGroups.map((group) => (
              <Row key={`${group.table_name}|${group.reason}`} label={group.table_name} value={`${group.count}${DOT}${ageText(group.latest, now)}`}>
                <Note>{group.reason}</Note>
              </Row>
            ))}
          </ul>
        </SettingsCard>
      )}
      {figures.stuckRows.length > 0 && (
        <SettingsCard title={`Stuck changes (${figures.stuckRows.length})`}>
          <Note>Five or more failed attempts. The store id shown is the one inside the frozen payload — if it is not this store, that is the bug.</Note>
          <ul>
            {figures.stuckRows.slice(0, STUCK_SHOWN).map((row) => (
              <Row key={`${row.table_name}|${row.record_id}|${row.operation}|${row.created_at}`} label={`${row.table_name}${DOT}${row.operation}`} value={`${row.retry_count} attempts${DOT}${ageText(row.created_at, now)}`}>
                <p className="font-mono text-xs break-all">
                  {`${row.record_id}${DOT}${row.reason}`}
                  {row.payload_store_id !== null && `${DOT}payload store ${row.payload_store_id}`}
                </p>
              </Row>
            ))}
          </ul>
        </SettingsCard>
      )}
      {figures.orphans.length > 0 && (
        <SettingsCard title="Unsynced with nothing queued">
          <Note>Rows this device will re-queue on its next restart. A number that never falls is the shape behind repeated &quot;changes could not be saved&quot; loops.</Note>
          <ul>
            {figures.orphans.map((orphan) => (
              <Row key={orphan.table_name} label={orphan.table_name} value={orphan.count} />
            ))}
          </ul>
        </SettingsCard>
      )}
      {figures.crashes.length > 0 && (
        <SettingsCard title="Crashes recorded on this device">
          <Note>Newest first. Trigger the fault, then press Refresh — a count that climbs is the bug firing.</Note>
          <ul>
            {figures.crashes.map((crash, index) => (
              <Row key={index} label={crash.area} value={`\u00d7${crash.occurrence_count}${DOT}${ageText(crash.last_occurred_at, now)}${crash.synced ? "" : `${DOT}unsent`}`}>
                <p className="text-sm break-words">{crash.message}</p>
              </Row>
            ))}
          </ul>
        </SettingsCard>
      )}
    </>
  );
}

function CatalogueCard({ figures }: { figures: DeviceDiagnostics }) {
  const { resolution } = figures;
  return (
    <SettingsCard title="Catalogue">
      <ul>
        <Row label="Products" value={resolution.products} />
        <Row label="Category this device cannot resolve" value={resolution.unresolvableCategory} />
        <Row label="No active batch" value={resolution.productsWithoutBatches} />
        <Row label="Batches with stock but no movements" value={resolution.batchesWithoutMovements} />
      </ul>
    </SettingsCard>
  );
}

function useCopiedFlag(): [boolean, () => void] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  return [
    copied,
    () => {
      setCopied(true);
      clearTimeout(timer.current);
      timer.current = setTimeout(() => setCopied(false), COPIED_MS);
    },
  ];
}

export function DeviceDiagnosticsPanel() {
  const { storeProfile, activeStoreId } = useStore();
  const storeName = typeof storeProfile?.name === "string" ? storeProfile.name : "";
  const figuresQuery = useQuery({ ...queryKeys.sync.deviceDiagnostics(), queryFn: collectDeviceDiagnostics, staleTime: 0, retry: false });
  const figures = figuresQuery.data;
  const [sending, setSending] = useState(false);
  const [rebuildOpen, setRebuildOpen] = useState(false);
  const [copied, markCopied] = useCopiedFlag();
  const header = deviceHeaderFields({ name: storeName, id: activeStoreId });
  const now = figuresQuery.dataUpdatedAt || Date.now();
  const report = () => buildReport(figures!, header);

  const download = () => {
    const fileName = downloadDiagnosticsReport(report(), storeName);
    toast.success(`Saved ${fileName}`);
  };

  const send = async () => {
    setSending(true);
    try {
      await sendDiagnosticsReport({ report: report(), storeName, deviceLabel: getDeviceLabel() });
      toast.success("Report sent to support.");
    } catch (error) {
      toast.error(messageOf(error, "Could not send the report."));
    } finally {
      setSending(false);
    }
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(report());
      markCopied();
    } catch {
      toast.error("Could not copy. Select the text and copy it manually.");
    }
  };

  const rebuild = async () => {
    try {
      const result = await foldStockQuantities();
      const refused = result.refused > 0 ? ` ${result.refused} left untouched.` : "";
      toast.success(`Rebuilt ${result.folded} batch(es), correcting ${result.unitsCorrected} unit(s).${refused}`);
      void figuresQuery.refetch();
    } catch (error) {
      toast.error(messageOf(error, "Could not rebuild stock."));
    }
  };

  return (
    <div data-slot="device-diagnostics" className="flex flex-col gap-6">
      <div className="flex flex-col gap-2">
        <div className="flex flex-wrap gap-2">
          <Button type="button" variant="outline" disabled={figuresQuery.isFetching} onClick={() => void figuresQuery.refetch()}>
            <RefreshCwIcon aria-hidden="true" className={cn(figuresQuery.isFetching && "animate-spin")} />
            Refresh
          </Button>
          <Button type="button" variant="outline" disabled={!figures} onClick={download}>
            <DownloadIcon aria-hidden="true" />
            Download
          </Button>
          <Button type="button" variant="outline" disabled={!figures || sending} onClick={() => void send()}>
            <SendIcon aria-hidden="true" />
            {sending ? "Sending…" : "Send to support"}
          </Button>
          <Button type="button" variant="outline" disabled={!figures} onClick={() => void copy()}>
            <ClipboardCopyIcon aria-hidden="true" />
            {copied ? "Copied" : "Copy report"}
          </Button>
        </div>
        {figuresQuery.dataUpdatedAt > 0 && <p className="text-xs text-muted-foreground">{`Read at ${format(figuresQuery.dataUpdatedAt, "HH:mm:ss")}`}</p>}
        {figuresQuery.isError && <p role="alert" className="text-sm text-destructive">{messageOf(figuresQuery.error, "Could not read this device's figures.")}</p>}
      </div>

      <SettingsCard title="This device">
        <dl className="grid gap-2 sm:grid-cols-2">
          {Object.entries(header).map(([label, value]) => (
            <div key={label} className="flex flex-col gap-0.5">
              <dt className="text-xs font-medium text-muted-foreground">{label}</dt>
              <dd className="text-sm break-words">{value}</dd>
            </div>
          ))}
        </dl>
      </SettingsCard>

      {figures && (
        <>
          <QueueCard figures={figures} />
          <SyncWindowsCard figures={figures} now={now} />
          <StockCard figures={figures} onRebuild={() => setRebuildOpen(true)} />
          <ProblemCards figures={figures} now={now} />
          <CatalogueCard figures={figures} />
          <ConfirmDialog
            open={rebuildOpen}
            onOpenChange={setRebuildOpen}
            title="Rebuild stock from movement history"
            description={`Sets ${figures.integrity.diverged} batch(es) back to the sum of their own stock movements, on this device only. Nothing is sent to the cloud, and the ${figures.integrity.unreconstructable} batch(es) holding more stock than their history accounts for are left untouched.`}
            confirmLabel="Rebuild"
            onConfirm={rebuild}
          />
        </>
      )}
    </div>
  );
}
