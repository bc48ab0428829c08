"use client";

/**
 * The updater's corner of the window: a small pill while nothing asks for attention, a card
 * while a check, a download or a decision is under way. Hidden before the page is live, in a
 * browser, and from a signed-in user who may not install updates (the silent work still runs).
 */
import { AlertCircleIcon, CheckCircle2Icon, DownloadIcon, Loader2Icon, RefreshCwIcon, XIcon } from "lucide-react";
import { DOWNLOAD_URL } from "../build/constants";
import { useGuardSession } from "../frame/guard-session";
import { useHydrated } from "../frame/use-hydrated";
import { isDesktopHost } from "../host/bridge";
import { Button, Progress } from "../ui";
import { useUpdater, type UpdaterState } from "./use-updater";

const PILL_STATES: ReadonlySet<UpdaterState> = new Set(["idle", "up-to-date", "error", "downloading-silent"]);

function Pill({ state, onClick }: { state: UpdaterState; onClick: () => void }) {
  const [Icon, label, tone] =
    state === "up-to-date"
      ? [CheckCircle2Icon, "Up to date", "text-green-700 dark:text-green-400"]
      : state === "error"
        ? [AlertCircleIcon, "Update failed", "text-red-700 dark:text-red-400"]
        : state === "downloading-silent"
          ? [DownloadIcon, "Downloading patch...", "animate-pulse"]
          : [RefreshCwIcon, "Check for updates", ""];
  return (
    <button
      type="button"
      data-slot="updater-pill"
      onClick={onClick}
      className="fixed right-6 bottom-6 z-50 inline-flex items-center gap-1.5 rounded-full border bg-background px-3 py-1.5 text-xs font-medium shadow-md"
    >
      <Icon aria-hidden className={`size-3.5 ${tone}`} />
      {label}
    </button>
  );
}

export function AutoUpdater() {
  const live = useHydrated();
  const { isAuthenticated, hasPermission } = useGuardSession();
  const updater = useUpdater();
  if (!live || !isDesktopHost()) return null;
  if (isAuthenticated && !hasPermission("install_app_updates")) return null;

  const { state, version } = updater;
  if (PILL_STATES.has(state)) return updater.mobile ? null : <Pill state={state} onClick={updater.checkNow} />;

  const closable = state !== "downloading";
  const later = (
    <Button type="button" variant="outline" size="sm" onClick={updater.dismiss}>
      Later
    </Button>
  );
  let heading: string;
  let body = null;
  let actions = null;
  if (state === "checking") {
    heading = "Checking for updates...";
  } else if (state === "available") {
    heading = "New Update Available!";
    body = `Version ${version} is ready to install. This is a major update featuring new improvements!`;
    actions = (
      <>
        {later}
        <Button type="button" size="sm" onClick={updater.installNow}>
          Update Now
        </Button>
      </>
    );
  } else if (state === "mobile-available") {
    heading = "New Update Available!";
    body = `Version ${version} is available for Kelvora. Please download the latest update from your app store or our website.`;
    actions = (
      <>
        {later}
        <Button asChild size="sm">
          <a href={DOWNLOAD_URL} target="_blank" rel="noopener noreferrer" onClick={updater.dismiss}>
            Download Update
          </a>
        </Button>
      </>
    );
  } else if (state === "downloading") {
    heading = "Installing Update...";
    body = (
      <span className="grid gap-1.5">
        <Progress value={updater.progress} label="Update download" />
        <span>{updater.progress}% Completed</span>
      </span>
    );
  } else {
    heading = "Update Ready to Apply";
    body = "A new patch has been downloaded securely in the background. Restart the application to apply the fixes.";
    actions = (
      <>
        {later}
        <Button type="button" size="sm" onClick={updater.restart}>
          Restart to Apply
        </Button>
      </>
    );
  }

  return (
    <section
      data-slot="updater-card"
      aria-label={heading}
      className="fixed right-6 bottom-6 z-50 grid w-[340px] gap-3 rounded-lg border bg-background p-4 shadow-lg animate-[slide-in-from-below_200ms_ease-out]"
    >
      <div className="flex items-start justify-between gap-2">
        <h2 className="flex items-center gap-2 text-sm font-semibold">
          {state === "checking" ? <Loader2Icon aria-hidden className="size-4 animate-spin" /> : null}
          {heading}
        </h2>
        {closable ? (
          <Button type="button" variant="ghost" size="icon" className="size-6" aria-label="Close" onClick={updater.dismiss}>
            <XIcon />
          </Button>
        ) : null}
      </div>
      {body ? <div className="text-sm text-muted-foreground">{body}</div> : null}
      {actions ? <div className="flex justify-end gap-2">{actions}</div> : null}
    </section>
  );
}
