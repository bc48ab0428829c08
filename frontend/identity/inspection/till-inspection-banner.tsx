"use client";

/**
 * The bar over a till inspection: who is inspecting which store, the idle warning with its
 * countdown, and the ways the session ends (the user, idle or hard expiry, the cloud no longer
 * knowing it, the page closing). Every end tells the cloud why and reloads at /login.
 */
import { useCallback, useEffect, useRef, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { navigateWithFullReload } from "@/foundation/frame/navigation";
import { Button } from "@/foundation/ui/button";
import { beaconAdminTillSessionEnd, endAdminTillSession, readInspectionServerClock } from "../admin-till-client";
import {
  endTillInspectionSession,
  extendTillInspectionSession,
  getTillInspectionSession,
  IDLE_WARNING_MS,
  msUntilInspectionExpiry,
  type TillInspectionSession,
} from "../inspection-session";
import { useStore } from "../store/store-provider";

const EXTEND_GAP_MS = 30_000;
const TICK_MS = 1_000;

type EndReason = "signed_out" | "expired" | "idle";

const isOnline = () => typeof navigator === "undefined" || navigator.onLine !== false;

function useInspectionSession(): TillInspectionSession | null {
  const hydrated = useHydrated();
  const [session, setSession] = useState<TillInspectionSession | null>(null);
  useEffect(() => {
    if (hydrated) setSession(getTillInspectionSession());
  }, [hydrated]);
  return session;
}

/** Ends the session once: the cloud hears the reason first (failures ignored), then /login. */
function useSessionEnd(session: TillInspectionSession | null) {
  const ending = useRef(false);
  const end = useCallback(
    async (reason: EndReason) => {
      if (!session || ending.current) return;
      ending.current = true;
      await endAdminTillSession(session.sessionId, reason);
      endTillInspectionSession();
      navigateWithFullReload("/login");
    },
    [session],
  );
  return { end, ending };
}

/** A session the cloud no longer knows (ended elsewhere, or unknown) ends here without telling it. */
function useCloudClockCheck(session: TillInspectionSession | null, ending: { current: boolean }) {
  const checked = useRef<string | null>(null);
  useEffect(() => {
    if (!session) return;
    const check = () => {
      if (checked.current === session.sessionId || !isOnline()) return;
      checked.current = session.sessionId;
      void readInspectionServerClock(session.sessionId).then((time) => {
        if (time || ending.current) return;
        ending.current = true;
        endTillInspectionSession();
        navigateWithFullReload("/login");
      });
    };
    check();
    window.addEventListener("online", check);
    return () => window.removeEventListener("online", check);
  }, [session, ending]);
}

function useActivityAndClose(session: TillInspectionSession | null, ending: { current: boolean }) {
  useEffect(() => {
    if (!session) return;
    let lastExtendedAt = 0;
    const activity = () => {
      if (Date.now() - lastExtendedAt < EXTEND_GAP_MS) return;
      lastExtendedAt = Date.now();
      extendTillInspectionSession();
    };
    const closing = () => {
      if (!ending.current) beaconAdminTillSessionEnd(session.sessionId);
    };
    window.addEventListener("pointerdown", activity);
    window.addEventListener("keydown", activity);
    window.addEventListener("pagehide", closing);
    return () => {
      window.removeEventListener("pointerdown", activity);
      window.removeEventListener("keydown", activity);
      window.removeEventListener("pagehide", closing);
    };
  }, [session, ending]);
}

/** The milliseconds left while the warning shows, else null; ends the session when time is up. */
function useCountdown(session: TillInspectionSession | null, end: (reason: EndReason) => Promise<void>) {
  const [warningLeft, setWarningLeft] = useState<number | null>(null);
  useEffect(() => {
    if (!session) return;
    const tick = () => {
      const left = msUntilInspectionExpiry();
      if (left === null || left <= 0) {
        const hardExpiry = Date.parse(session.hardExpiresAt);
        void end(!Number.isFinite(hardExpiry) || Date.now() >= hardExpiry ? "expired" : "idle");
        return;
      }
      setWarningLeft(left <= IDLE_WARNING_MS ? left : null);
    };
    tick();
    const timer = window.setInterval(tick, TICK_MS);
    return () => window.clearInterval(timer);
  }, [session, end]);
  return { warningLeft, hideWarning: () => setWarningLeft(null) };
}

export function TillInspectionBanner() {
  const session = useInspectionSession();
  const { storeProfile } = useStore();
  const { end, ending } = useSessionEnd(session);
  useCloudClockCheck(session, ending);
  useActivityAndClose(session, ending);
  const { warningLeft, hideWarning } = useCountdown(session, end);
  if (!session) return null;

  const storeName = typeof storeProfile?.name === "string" ? storeProfile.name.trim() : "";
  const warning = warningLeft !== null;
  return (
    <div
      role="status"
      data-slot="till-inspection-banner"
      className={cn(
        "flex flex-wrap items-center justify-center gap-x-4 gap-y-1 px-4 py-2 text-sm font-medium",
        warning ? "bg-red-700 text-white" : "bg-slate-800 text-white",
      )}
    >
      <span>
        Read-only admin inspection · {session.admin.email}
        {storeName ? ` · ${storeName}` : ""}
      </span>
      {warning && (
        <>
          <span className="font-semibold">Ending in {Math.ceil(warningLeft / 1000)}s</span>
          <Button
            size="sm"
            variant="outline"
            className="h-7 border-white bg-transparent text-white hover:bg-white/15 hover:text-white"
            onClick={() => {
              extendTillInspectionSession();
              hideWarning();
            }}
          >
            Stay signed in
          </Button>
        </>
      )}
      <Button
        size="sm"
        variant="outline"
        className="h-7 border-white bg-transparent text-white hover:bg-white/15 hover:text-white"
        onClick={() => void end("signed_out")}
      >
        End Session
      </Button>
    </div>
  );
}
