"use client";

/** The sync indicator: the sidebar box and the header or drawer pill, both pressing for a manual sync. */
import { CloudAlertIcon, CloudCheckIcon, CloudOffIcon, CloudUploadIcon, LinkIcon, RefreshCwIcon, ShieldOffIcon, type LucideIcon } from "lucide-react";
import { cn } from "@/foundation/format/cn";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/foundation/ui/tooltip";
import { lastSyncedLine, shortSyncDistance, type SyncDisplayState, type SyncTone } from "./sync-status-texts";
import { useSyncIndicator } from "./use-sync-indicator";

const ICONS: Record<SyncDisplayState, LucideIcon> = {
  impersonating: ShieldOffIcon,
  syncing: RefreshCwIcon,
  offline: CloudOffIcon,
  error: CloudAlertIcon,
  pending: CloudUploadIcon,
  active: CloudCheckIcon,
  unlinked: LinkIcon,
};

const TONES: Record<SyncTone, string> = {
  blue: "text-blue-700 dark:text-blue-300",
  red: "text-red-700 dark:text-red-300",
  amber: "text-amber-700 dark:text-amber-300",
  overdue: "text-red-700 dark:text-red-300 animate-pulse",
  green: "text-emerald-700 dark:text-emerald-300",
  muted: "text-muted-foreground",
};

function StateIcon({ state }: { state: SyncDisplayState }) {
  const Icon = ICONS[state];
  return <Icon aria-hidden="true" className={cn("size-4 shrink-0", state === "syncing" && "animate-spin")} />;
}

interface SyncIndicatorProps {
  /** The narrow sidebar. */
  collapsed?: boolean;
  /** The pill of the mobile header and the "More" drawer. */
  isMobileHeader?: boolean;
}

export function SyncIndicator({ collapsed = false, isMobileHeader = false }: SyncIndicatorProps) {
  const view = useSyncIndicator();
  if (isMobileHeader) return <SyncPill view={view} />;
  return <SyncBox view={view} collapsed={collapsed} />;
}

type View = ReturnType<typeof useSyncIndicator>;

function SyncPill({ view }: { view: View }) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <button
          type="button"
          data-slot="sync-indicator"
          data-state={view.state}
          aria-disabled={view.isImpersonating || undefined}
          onClick={view.press}
          className={cn(
            "inline-flex h-7 items-center gap-1.5 rounded-full border bg-background px-2.5 text-xs font-medium",
            TONES[view.tone],
            view.isImpersonating && "opacity-60",
          )}
        >
          <StateIcon state={view.state} />
          {view.label}
        </button>
      </TooltipTrigger>
      <TooltipContent>{view.tooltip}</TooltipContent>
    </Tooltip>
  );
}

function SyncBox({ view, collapsed }: { view: View; collapsed: boolean }) {
  const line = lastSyncedLine(view.lastSync);
  return (
    <div id="tour-sync-indicator" data-slot="sync-indicator" data-state={view.state} className="flex items-center gap-1 rounded-md border bg-sidebar px-1 py-1">
      <Tooltip>
        <TooltipTrigger asChild>
          <button
            type="button"
            onClick={view.press}
            aria-label={collapsed ? view.label : undefined}
            className={cn("flex min-w-0 flex-1 items-center gap-2 rounded px-1.5 py-1 text-left hover:bg-sidebar-accent", TONES[view.tone])}
          >
            <StateIcon state={view.state} />
            {!collapsed && (
              <span className="flex min-w-0 flex-col">
                <span className="truncate text-xs font-semibold">{view.label}</span>
                <span className="truncate text-[11px] text-muted-foreground">{line}</span>
              </span>
            )}
          </button>
        </TooltipTrigger>
        <TooltipContent side="right" className="max-w-72">
          <span className="block font-semibold">Cloud Sync Engine</span>
          <span className="block">{view.tooltip}</span>
          {collapsed && <span className="block">{view.lastSync ? `Last sync: ${shortSyncDistance(view.lastSync)} ago` : "Last sync: never"}</span>}
        </TooltipContent>
      </Tooltip>
      {!collapsed && (
        <Tooltip>
          <TooltipTrigger asChild>
            <button
              type="button"
              aria-label="Sync now"
              disabled={view.isImpersonating || view.busy}
              onClick={view.press}
              className="flex size-7 shrink-0 items-center justify-center rounded text-sidebar-foreground hover:bg-sidebar-accent disabled:opacity-50"
            >
              <RefreshCwIcon aria-hidden="true" className={cn("size-3.5", view.busy && "animate-spin")} />
            </button>
          </TooltipTrigger>
          <TooltipContent side="right">{view.isImpersonating ? "Sync disabled while impersonating" : "Sync Now"}</TooltipContent>
        </Tooltip>
      )}
    </div>
  );
}
