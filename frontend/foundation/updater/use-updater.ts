"use client";

/**
 * The front end's control of the host's updater: one silent check per document load under a
 * desktop host (a same-major update installs in the background, a new major asks first), a version
 * comparison against the download site's manifest under a mobile host, and nothing in a browser.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { APP_VERSION, UPDATER_JSON_URL } from "../build/constants";
import { logCrash } from "../crash-log";
import { hostOsName, invokeHost, isDesktopHost, onHostEvent } from "../host/bridge";

export type UpdaterState =
  | "idle"
  | "checking"
  | "up-to-date"
  | "available"
  | "mobile-available"
  | "downloading"
  | "downloading-silent"
  | "ready-to-restart"
  | "error";

export const BACK_TO_IDLE_MS = 5000;
export const RESTART_DELAY_MS = 1500;

const MOBILE_OS = new Set(["ios", "android"]);

/** The text before the first "." read as an integer; 0 when there is none. */
export function majorVersion(version: string): number {
  const major = Number.parseInt(String(version).split(".")[0], 10);
  return Number.isFinite(major) ? major : 0;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

type DownloadEvent = { event: "Started"; data: { contentLength?: number | null } } | { event: "Progress"; data: { chunkLength: number } } | { event: "Finished" };

async function appVersion(): Promise<string> {
  try {
    const version = await invokeHost("plugin:app|version");
    return typeof version === "string" ? version : APP_VERSION;
  } catch {
    return APP_VERSION;
  }
}

// Once per document load, whichever component mounts first.
let startedThisDocument = false;

export function useUpdater() {
  const [state, setState] = useState<UpdaterState>("idle");
  const [version, setVersion] = useState<string | null>(null);
  const [progress, setProgress] = useState(0);
  const [mobile, setMobile] = useState(false);
  const idleTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const settle = useCallback((next: UpdaterState) => {
    clearTimeout(idleTimer.current);
    setState(next);
    if (next === "up-to-date" || next === "error") idleTimer.current = setTimeout(() => setState("idle"), BACK_TO_IDLE_MS);
  }, []);
  useEffect(() => () => clearTimeout(idleTimer.current), []);

  const restart = useCallback(async () => {
    try {
      await invokeHost("plugin:process|restart");
    } catch (error) {
      console.error("Failed to restart", error);
    }
  }, []);

  const install = useCallback(
    async (target: string, silent: boolean) => {
      settle(silent ? "downloading-silent" : "downloading");
      setProgress(0);
      let total = 0;
      let received = 0;
      const stop = onHostEvent<DownloadEvent>("update-download", (payload) => {
        if (payload.event === "Started") total = Number(payload.data.contentLength) || 0;
        else if (payload.event === "Progress") {
          received += Number(payload.data.chunkLength) || 0;
          if (total > 0 && !silent) setProgress(Math.round((received / total) * 100));
        } else if (payload.event === "Finished" && !silent) setProgress(100);
      });
      try {
        await invokeHost("plugin:updater|download_and_install");
        if (silent) {
          settle("ready-to-restart");
        } else {
          toast.success("Update installed successfully. Restarting application...");
          setTimeout(() => void restart(), RESTART_DELAY_MS);
        }
      } catch (error) {
        console.error("Failed to install update", error);
        void logCrash(new Error(`[Updater] Failed to download/install update to v${target}: ${errorText(error)}`));
        if (!silent) toast.error("Failed to install the update.");
        settle("error");
      } finally {
        stop();
      }
    },
    [settle, restart],
  );

  const check = useCallback(
    async (silent: boolean) => {
      if (!silent) settle("checking");
      try {
        const found = (await invokeHost("plugin:updater|check")) as { version?: string } | null;
        if (found && typeof found.version === "string") {
          setVersion(found.version);
          if (majorVersion(found.version) > majorVersion(await appVersion())) settle("available");
          else await install(found.version, true);
          return;
        }
        if (!silent) settle("up-to-date");
      } catch (error) {
        console.error("Failed to check for updates", error);
        void logCrash(new Error(`[Updater] Failed to check for updates: ${errorText(error)}`));
        if (!silent) settle("error");
      }
    },
    [settle, install],
  );

  const checkMobile = useCallback(async () => {
    try {
      const answer = await fetch(UPDATER_JSON_URL);
      if (!answer.ok) throw new Error(`HTTP ${answer.status}`);
      const manifest = (await answer.json()) as { version?: unknown };
      const published = typeof manifest.version === "string" ? manifest.version : null;
      if (published && published !== (await appVersion())) {
        setVersion(published);
        settle("mobile-available");
      }
    } catch (error) {
      console.error("Failed to check mobile updates", error);
      void logCrash(new Error(`[Updater] Failed to check mobile updates: ${errorText(error)}`));
    }
  }, [settle]);

  useEffect(() => {
    if (startedThisDocument || !isDesktopHost()) return;
    startedThisDocument = true;
    const os = hostOsName();
    if (os === null) console.error("Failed to load plugin-os");
    if (os !== null && MOBILE_OS.has(os)) {
      setMobile(true);
      void checkMobile();
    } else {
      void check(true);
    }
  }, [check, checkMobile]);

  return {
    state,
    version,
    progress,
    mobile,
    checkNow: () => void check(false),
    installNow: () => version !== null && void install(version, false),
    restart: () => void restart(),
    dismiss: () => settle("idle"),
  };
}
