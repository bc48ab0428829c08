"use client";

/**
 * Opens the database once when the frame mounts and tells every screen whether it is ready and
 * whether this tab may write. A failed open replaces every page with the database error screen; a
 * read-only browser tab gets the banner that asks for the writer role.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { APP_EVENTS, onAppEvent } from "@/foundation/events/app-events";
import { DatabaseErrorScreen } from "@/foundation/frame/database-error-screen";
import { ReadOnlyBanner, type HandoffState } from "@/foundation/frame/read-only-banner";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { initDatabase, isDesktopHost } from "../db";
import { startBackgroundSteps, type BackgroundStep } from "./background-steps";
import { createIntervalGate, NOTICES, READ_ONLY_NOTICE_INTERVAL_MS, showError, showSuccess } from "./notices";
import { PAGE_WRITER_TAB, type WriterTabSource } from "./writer-tab";

export interface DatabaseContextValue {
  isReady: boolean;
  isOffline: boolean;
  isDesktopApp: boolean;
  isReadOnlyTab: boolean;
  error: unknown;
}

const DatabaseContext = createContext<DatabaseContextValue>({
  isReady: false,
  isOffline: false,
  isDesktopApp: false,
  isReadOnlyTab: false,
  error: null,
});

export function useDatabase(): DatabaseContextValue {
  return useContext(DatabaseContext);
}

// The background steps run once per opened database, also when a provider mounts twice.
const stepsStartedFor = new WeakSet<object>();

function useOffline(): boolean {
  const [offline, setOffline] = useState(false);
  useEffect(() => {
    const refresh = () => setOffline(!navigator.onLine);
    refresh();
    window.addEventListener("online", refresh);
    window.addEventListener("offline", refresh);
    return () => {
      window.removeEventListener("online", refresh);
      window.removeEventListener("offline", refresh);
    };
  }, []);
  return offline;
}

export interface DatabaseProviderProps {
  children: ReactNode;
  /** The writer lock to follow; the page's own unless a test passes another. */
  writerTab?: WriterTabSource;
  /** Runs once before the open, so that it holds for every write (the frame connects the stock ledger). */
  beforeOpen?: () => void;
  /** The subsystems' steps that follow the open, beside the data layer's own. */
  steps?: readonly BackgroundStep[];
}

const NO_STEPS: readonly BackgroundStep[] = [];

export function DatabaseProvider({ children, writerTab, beforeOpen, steps = NO_STEPS }: DatabaseProviderProps) {
  const hydrated = useHydrated();
  const isOffline = useOffline();
  const source = writerTab ?? PAGE_WRITER_TAB;
  const [isReady, setReady] = useState(false);
  const [error, setError] = useState<unknown>(null);
  const [isReadOnlyTab, setReadOnlyTab] = useState(false);
  const [handoff, setHandoff] = useState<HandoffState>("idle");
  const openedHandle = useRef<object | null>(null);

  // Background steps write, so a read-only tab leaves them to the writer until it becomes one.
  const startStepsOnce = useCallback(() => {
    const opened = openedHandle.current;
    if (!opened || stepsStartedFor.has(opened)) return;
    if (!isDesktopHost() && !source.isWriterTab()) return;
    stepsStartedFor.add(opened);
    void startBackgroundSteps(steps);
  }, [source, steps]);

  useEffect(() => {
    let live = true;
    beforeOpen?.();
    initDatabase().then(
      (handle) => {
        if (!live) return;
        openedHandle.current = handle;
        setReadOnlyTab(!isDesktopHost() && !source.isWriterTab());
        setReady(true);
        startStepsOnce();
      },
      (failure: unknown) => {
        console.error("[DB] Failed to open the local database", failure);
        if (live) setError(failure ?? new Error("Unknown database error"));
      },
    );
    return () => {
      live = false;
    };
  }, [source, startStepsOnce, beforeOpen]);

  useEffect(() => {
    const readOnlyGate = createIntervalGate(READ_ONLY_NOTICE_INTERVAL_MS);
    const removers = [
      source.onWriterTabChange((isWriter) => {
        setReadOnlyTab(!isWriter);
        if (!isWriter) return;
        setHandoff("idle");
        showSuccess(NOTICES.becameWriter);
        startStepsOnce();
      }),
      source.onPromotionFailed(() => {
        setHandoff("offer-force");
        showError(NOTICES.promotionFailed);
      }),
      onAppEvent(APP_EVENTS.dbReadOnlyWriteBlocked, () => {
        if (readOnlyGate()) showError(NOTICES.readOnlyWriteBlocked);
      }),
      onAppEvent(APP_EVENTS.dbSaveFailed, () => showError(NOTICES.saveFailed)),
    ];
    return () => removers.forEach((remove) => remove());
  }, [source, startStepsOnce]);

  const requestHandoff = useCallback(async () => {
    setHandoff("requesting");
    let answer = "failed";
    try {
      answer = await source.requestWriterHandoff();
    } catch (failure) {
      console.error("[DB] Writer hand-over request failed", failure);
    }
    // On "acked" the writer change that follows resets the state.
    if (answer !== "acked") setHandoff("offer-force");
  }, [source]);

  const forceTakeover = useCallback(async () => {
    setHandoff("forcing");
    let taken = false;
    try {
      taken = await source.forceWriterTakeover();
    } catch (failure) {
      console.error("[DB] Forced writer take-over failed", failure);
    }
    if (!taken) {
      setHandoff("offer-force");
      showError(NOTICES.takeoverFailed);
    }
  }, [source]);

  const isDesktopApp = hydrated && isDesktopHost();
  const value = useMemo<DatabaseContextValue>(
    () => ({ isReady, isOffline, isDesktopApp, isReadOnlyTab: isReadOnlyTab && !isDesktopApp, error }),
    [isReady, isOffline, isDesktopApp, isReadOnlyTab, error],
  );

  if (error !== null) return <DatabaseErrorScreen error={error} />;
  return (
    <DatabaseContext.Provider value={value}>
      {value.isReadOnlyTab && <ReadOnlyBanner state={handoff} onRequest={requestHandoff} onForce={forceTakeover} />}
      {children}
    </DatabaseContext.Provider>
  );
}
