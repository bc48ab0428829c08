/**
 * The writer role among the site's tabs. The holder of the exclusive lock `kelvora-db-writer` is
 * the one tab whose database may be written and saved; the others are read-only until the writer
 * hands over (on request, over the channel `kelvora-db-writer-handoff`), closes, or has the lock
 * taken from it by force.
 *
 * A tab that becomes the writer first claims a new fencing number (see `claimFence`); image saves
 * carry it, so a writer that lost the lock while frozen cannot save over its successor's image.
 */
import { logDataError } from "../log";

export const WRITER_LOCK_NAME = "kelvora-db-writer";
export const WRITER_HANDOFF_CHANNEL = "kelvora-db-writer-handoff";
export const TAKEOVER_TIMEOUT_MS = 4000;

export type TakeoverAnswer = "acked" | "timeout" | "unsupported";

type HandoffMessage =
  | { type: "takeover-request"; requestId: string }
  | { type: "takeover-ack"; requestId: string }
  | { type: "steal-notice" };

export interface WriterLockDeps {
  /** The browser's lock interface; undefined where it is missing. */
  locks: LockManager | undefined;
  /** A channel between the site's tabs; undefined where broadcast channels are missing. */
  channel: BroadcastChannel | undefined;
  /** Claims the writer role in storage: the new fencing number, or null when it could not be stored. */
  claimFence(): Promise<number | null>;
  /**
   * Saves this tab's database for the successor once the writes in flight have finished: true when
   * everything committed is in the image. Then runs `handOver` before any later write may start.
   */
  saveForHandoff(handOver: () => void): Promise<boolean>;
}

export type Remover = () => void;

export interface WriterLock {
  /** Settles once this tab knows whether it is the writer. */
  init(rehydrate: () => Promise<boolean>): Promise<void>;
  isWriter(): boolean;
  /** The fencing number this tab's saves must match; null when saves are not fenced. */
  fence(): number | null;
  /** A save found another tab's fence: this tab has lost the writer role. */
  lostWriterRole(): void;
  onWriterTabChange(listener: (isWriter: boolean) => void): Remover;
  onPromotionFailed(listener: () => void): Remover;
  onBeforeWriterHandoff(hook: () => Promise<void> | void): Remover;
  runBeforeHandoffHooks(): Promise<void>;
  requestWriterTakeover(): Promise<TakeoverAnswer>;
  stealWriterLock(rehydrate?: () => Promise<boolean>): Promise<boolean>;
}

function newRequestId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `${Date.now()}-${Math.random()}`;
}

function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}

export function createWriterLock(deps: WriterLockDeps): WriterLock {
  const { locks, channel } = deps;
  let writer = true;
  let fenceNumber: number | null = null;
  let rehydrateStep: () => Promise<boolean> = async () => true;
  let queuedAbort: AbortController | null = null;
  /** Ends the lock callback this tab is holding, which releases the lock. */
  let releaseHeld: (() => void) | null = null;
  const writerListeners = new Set<(isWriter: boolean) => void>();
  const failureListeners = new Set<() => void>();
  const beforeHandoffHooks = new Set<() => Promise<void> | void>();
  const ackWaiters = new Map<string, () => void>();

  function setWriter(next: boolean): void {
    if (writer === next) return;
    writer = next;
    for (const listener of writerListeners) {
      try {
        listener(next);
      } catch (error) {
        logDataError("[DB] Writer change listener failed:", error);
      }
    }
  }

  /** Gives up the role and waits in line for the lock again, so a later close promotes this tab. */
  function becomeReadOnly(): void {
    fenceNumber = null;
    setWriter(false);
    const release = releaseHeld;
    releaseHeld = null;
    release?.();
    if (locks && !queuedAbort) queuePromotion(locks);
  }

  async function claimWriterRole(): Promise<void> {
    fenceNumber = await deps.claimFence();
  }

  function post(message: HandoffMessage): void {
    try {
      channel?.postMessage(message);
    } catch (error) {
      logDataError("[DB] Writer hand-over message could not be sent:", error);
    }
  }

  async function runBeforeHandoffHooks(): Promise<void> {
    for (const hook of [...beforeHandoffHooks]) {
      try {
        await hook();
      } catch (error) {
        logDataError("[DB] Before-hand-over hook failed:", error);
      }
    }
  }

  /** Saves and acknowledges; false leaves this tab the writer (its last save did not land). */
  async function handOver(requestId: string): Promise<boolean> {
    await runBeforeHandoffHooks();
    let saved = false;
    let failure: unknown;
    try {
      // A sale still being written finishes and reaches this save; later writes wait, then meet a
      // read-only tab.
      saved = await deps.saveForHandoff(() => {
        post({ type: "takeover-ack", requestId });
        becomeReadOnly();
      });
    } catch (error) {
      failure = error;
    }
    if (!saved) {
      // Handing over now would lose what the image is missing: keep the lock; the asker times out
      // and may force the take-over.
      logDataError("[DB] Forced save before writer handoff failed", failure);
      return false;
    }
    return true;
  }

  /** Holds the lock until this tab hands over, loses it, or closes. */
  function serveHandoff(): Promise<void> {
    return new Promise<void>((resolve) => {
      if (!channel) return; // held until the tab closes
      releaseHeld = resolve;
    });
  }

  let handlingRequest = false;
  channel?.addEventListener("message", (event: MessageEvent<HandoffMessage>) => {
    const message = event.data;
    if (!message || typeof message !== "object") return;
    if (message.type === "takeover-request" && writer && releaseHeld && !handlingRequest) {
      handlingRequest = true;
      void handOver(message.requestId).finally(() => {
        handlingRequest = false;
      });
    } else if (message.type === "takeover-ack") {
      ackWaiters.get(message.requestId)?.();
    } else if (message.type === "steal-notice") {
      becomeReadOnly();
    }
  });

  async function promote(rehydrate: () => Promise<boolean>): Promise<boolean> {
    if (writer) return true;
    let ok = false;
    try {
      await claimWriterRole();
      ok = await rehydrate();
    } catch (error) {
      logDataError("[DB] Rehydrate-on-promotion threw", error);
    }
    if (!ok) {
      fenceNumber = null;
      logDataError("[DB] Refusing to promote this tab to writer: rehydrating from IndexedDB failed. Reload this tab to retry.");
      for (const listener of failureListeners) {
        try {
          listener();
        } catch (error) {
          logDataError("[DB] Promotion-failure listener failed:", error);
        }
      }
      return false;
    }
    setWriter(true);
    return true;
  }

  function queuePromotion(lockManager: LockManager): void {
    const abort = new AbortController();
    queuedAbort = abort;
    lockManager
      .request(WRITER_LOCK_NAME, { mode: "exclusive", signal: abort.signal }, async () => {
        if (queuedAbort === abort) queuedAbort = null;
        if (await promote(rehydrateStep)) await serveHandoff();
      })
      .catch((error: unknown) => {
        if (isAbort(error) && abort.signal.aborted) return; // cancelled by a forced take-over
        if (isAbort(error)) {
          becomeReadOnly(); // the lock was taken from this tab by force
          return;
        }
        logDataError("[DB] Queued writer-lock promotion failed", error);
      });
  }

  return {
    async init(rehydrate) {
      rehydrateStep = rehydrate;
      if (!locks) {
        writer = true;
        return;
      }
      await new Promise<void>((settled) => {
        locks
          .request(WRITER_LOCK_NAME, { mode: "exclusive", ifAvailable: true }, async (lock) => {
            if (!lock) {
              setWriter(false);
              settled();
              queuePromotion(locks);
              return;
            }
            await claimWriterRole();
            setWriter(true);
            settled();
            await serveHandoff();
          })
          .catch((error: unknown) => {
            if (isAbort(error) && !writer) return; // stolen earlier; the notice did the rest
            if (isAbort(error)) {
              becomeReadOnly();
              return;
            }
            logDataError("[DB] Writer-lock coordination failed; treating this tab as the writer", error);
            setWriter(true);
            settled();
          });
      });
    },
    isWriter: () => writer,
    fence: () => fenceNumber,
    lostWriterRole() {
      logDataError("[DB] Another tab took over as the writer; this tab is read-only now");
      becomeReadOnly();
    },
    onWriterTabChange(listener) {
      writerListeners.add(listener);
      return () => writerListeners.delete(listener);
    },
    onPromotionFailed(listener) {
      failureListeners.add(listener);
      return () => failureListeners.delete(listener);
    },
    runBeforeHandoffHooks,
    onBeforeWriterHandoff(hook) {
      beforeHandoffHooks.add(hook);
      return () => beforeHandoffHooks.delete(hook);
    },
    async requestWriterTakeover() {
      if (!channel) return "unsupported";
      const requestId = newRequestId();
      return new Promise<TakeoverAnswer>((resolve) => {
        const timer = setTimeout(() => {
          ackWaiters.delete(requestId);
          resolve("timeout");
        }, TAKEOVER_TIMEOUT_MS);
        ackWaiters.set(requestId, () => {
          clearTimeout(timer);
          ackWaiters.delete(requestId);
          resolve("acked");
        });
        post({ type: "takeover-request", requestId });
      });
    },
    async stealWriterLock(rehydrate = rehydrateStep) {
      if (writer) return true;
      if (!locks) return false;
      queuedAbort?.abort();
      queuedAbort = null;
      return new Promise<boolean>((report) => {
        locks
          .request(WRITER_LOCK_NAME, { mode: "exclusive", steal: true }, async () => {
            const promoted = await promote(rehydrate);
            report(promoted);
            if (!promoted) return;
            post({ type: "steal-notice" });
            await serveHandoff();
          })
          .catch((error: unknown) => {
            if (isAbort(error) && writer) {
              becomeReadOnly(); // stolen in turn by another tab
              return;
            }
            logDataError("[DB] Stealing writer lock failed", error);
            report(false);
          });
      });
    },
  };
}
