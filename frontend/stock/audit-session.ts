/**
 * This till's side of the shared count session: start or join it when the sheet first has rows,
 * upload counted rows 1500 ms after the last change, renew the lease every minute while holding
 * it, take it over, and complete or abandon it through the queue. The session is a convenience:
 * every failure but a lease conflict is logged and counting goes on without it.
 */
import { getDeviceId, getDeviceLabel } from "@/sync/device-identity";
import { getToken } from "@/sync/token-store";
import type { AuditCountRow } from "./audit-rows";
import {
  AuditSessionConflictError,
  fetchActiveAuditSession,
  heartbeatAuditSession,
  startAuditSession,
  syncAuditSessionItems,
  takeoverAuditSession,
  type AuditSession,
  type AuditSessionItem,
} from "./audit-session-api";
import { toAuditSessionItem } from "./audit-session-items";
import { flushAuditSessionOps, pendingAuditSessionIds, queueAuditSessionOp } from "./audit-session-queue";

export const UPLOAD_DELAY_MS = 1500;
export const HEARTBEAT_INTERVAL_MS = 60_000;
export const TAKEOVER_SUCCESS = "Audit session taken over successfully. You now have editing rights.";
export const TAKEOVER_FAILED = "Failed to take over audit session.";

export interface AuditSessionState {
  session: AuditSession | null;
  isLoading: boolean;
  isReadOnly: boolean;
  conflictMessage: string | null;
  lastSyncedAt: string | null;
  takeoverDialogOpen: boolean;
  isTakingOver: boolean;
}

export interface AuditSessionHooks {
  /** The session's items are merged into the count rows. */
  mergeItems(items: readonly AuditSessionItem[]): void;
  /** The count rows as they stand now. */
  currentRows(): readonly AuditCountRow[];
  /** True while this window may not write (a read-only browser tab). */
  isTabReadOnly(): boolean;
  toastError(message: string): void;
  toastSuccess(message: string): void;
}

const isOnline = () => typeof navigator === "undefined" || navigator.onLine !== false;

export class AuditSessionController {
  state: AuditSessionState = {
    session: null,
    isLoading: true,
    isReadOnly: false,
    conflictMessage: null,
    lastSyncedAt: null,
    takeoverDialogOpen: false,
    isTakingOver: false,
  };
  readonly tillId = getDeviceId();
  readonly tillLabel = getDeviceLabel();
  private listeners = new Set<() => void>();
  private uploadTimer: ReturnType<typeof setTimeout> | null = null;
  private heartbeat: ReturnType<typeof setInterval> | null = null;
  private disposed = false;

  constructor(
    private readonly storeId: string | null,
    private readonly hooks: AuditSessionHooks,
  ) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): AuditSessionState => this.state;

  private set(patch: Partial<AuditSessionState>): void {
    if (this.disposed) return;
    this.state = { ...this.state, ...patch };
    this.keepLease();
    for (const listener of this.listeners) listener();
  }

  private holds(): boolean {
    return this.state.session !== null && !this.state.isReadOnly && !this.hooks.isTabReadOnly();
  }

  /** Runs the heartbeat exactly while this till holds the session. */
  private keepLease(): void {
    const wanted = this.holds() && !this.disposed;
    if (wanted && !this.heartbeat) this.heartbeat = setInterval(() => void this.beat(), HEARTBEAT_INTERVAL_MS);
    if (!wanted && this.heartbeat) {
      clearInterval(this.heartbeat);
      this.heartbeat = null;
    }
  }

  private async beat(): Promise<void> {
    const { session } = this.state;
    if (!session || !this.holds()) return;
    try {
      const answer = await heartbeatAuditSession(session.id, session.lease_version, this.storeId);
      if (this.state.session?.id !== session.id) return;
      this.set({
        session: {
          ...this.state.session,
          lease_expires_at: answer.lease_expires_at ?? this.state.session.lease_expires_at,
          lease_version: typeof answer.lease_version === "number" ? answer.lease_version : this.state.session.lease_version,
        },
      });
    } catch (error) {
      if (error instanceof AuditSessionConflictError) this.adoptConflict(error);
    }
  }

  private adopt(session: AuditSession, readOnly: boolean): void {
    this.set({ session, isReadOnly: readOnly, lastSyncedAt: session.last_synced_at ?? null });
  }

  private adoptConflict(error: AuditSessionConflictError): void {
    if (error.session) this.adopt(error.session, error.session.active_till_id !== this.tillId);
    else this.set({ isReadOnly: true });
    this.set({ conflictMessage: error.message });
    this.hooks.toastError(error.message);
  }

  /** Starts or joins the store's session with the sheet's rows. */
  initSession = async (rows: readonly AuditCountRow[]): Promise<void> => {
    if (!this.storeId || !getToken()) {
      this.set({ isLoading: false });
      return;
    }
    try {
      await flushAuditSessionOps();
      const found = await fetchActiveAuditSession(true, this.storeId);
      const live = found && found.status === "in_progress" && !found.submitted_stock_audit_id && !pendingAuditSessionIds().has(found.id) ? found : null;
      if (live) {
        this.adopt(live, live.active_till_id !== this.tillId);
        if (live.items?.length) this.hooks.mergeItems(live.items);
      } else if (!found && rows.length > 0 && isOnline()) {
        const started = await startAuditSession({ items: rows.map(toAuditSessionItem) }, this.storeId);
        if (started) this.adopt(started, false);
      }
    } catch (error) {
      if (error instanceof AuditSessionConflictError) this.adoptConflict(error);
      else console.warn("Unable to connect to cloud audit session. Continuing offline:", error);
    } finally {
      this.set({ isLoading: false });
    }
  };

  /** Uploads the counted rows 1500 ms after the last change, while this till holds the session. */
  queueSync = (rows: readonly AuditCountRow[]): void => {
    if (!this.holds()) return;
    if (this.uploadTimer) clearTimeout(this.uploadTimer);
    this.uploadTimer = setTimeout(() => {
      this.uploadTimer = null;
      void this.upload(rows);
    }, UPLOAD_DELAY_MS);
  };

  private async upload(rows: readonly AuditCountRow[]): Promise<void> {
    const { session } = this.state;
    if (!session || !this.holds()) return;
    const items = rows.filter((row) => row.counted === true).map(toAuditSessionItem);
    if (items.length === 0) return;
    try {
      const answer = await syncAuditSessionItems(session.id, session.lease_version, items, this.storeId);
      this.set({ lastSyncedAt: answer.last_synced_at ?? new Date().toISOString() });
    } catch (error) {
      if (error instanceof AuditSessionConflictError) this.adoptConflict(error);
      else console.warn("Background cloud item sync failed, will retry later:", error);
    }
  }

  setTakeoverDialogOpen = (open: boolean): void => this.set({ takeoverDialogOpen: open });

  takeover = async (reason?: string | null): Promise<void> => {
    const { session } = this.state;
    if (!session) return;
    this.set({ isTakingOver: true });
    try {
      const taken = await takeoverAuditSession(session.id, reason, this.storeId);
      if (taken) {
        this.adopt(taken, false);
        this.set({ conflictMessage: null, takeoverDialogOpen: false });
        if (taken.items?.length) this.hooks.mergeItems(taken.items);
      }
      this.hooks.toastSuccess(TAKEOVER_SUCCESS);
    } catch (error) {
      if (error instanceof AuditSessionConflictError) this.adoptConflict(error);
      else this.hooks.toastError(TAKEOVER_FAILED);
    } finally {
      this.set({ isTakingOver: false });
    }
  };

  /** Queues the session's completion with the first new audit id (or none) and sends the queue. */
  complete = async (stockAuditId: string | null): Promise<void> => {
    const { session } = this.state;
    if (!session || this.state.isReadOnly) return;
    this.cancelUpload();
    queueAuditSessionOp({ kind: "complete", sessionId: session.id, leaseVersion: session.lease_version, submittedStockAuditId: stockAuditId, storeId: this.storeId });
    this.set({ session: null });
    await flushAuditSessionOps();
  };

  abandon = async (reason: string): Promise<void> => {
    const { session } = this.state;
    if (!session || this.state.isReadOnly) return;
    this.cancelUpload();
    queueAuditSessionOp({ kind: "abandon", sessionId: session.id, leaseVersion: session.lease_version, reason, storeId: this.storeId });
    this.set({ session: null, isReadOnly: false });
    await flushAuditSessionOps();
  };

  /** Back online: the queue goes out, then the rows are uploaded, or the session started or joined. */
  handleOnline = async (): Promise<void> => {
    await flushAuditSessionOps();
    if (this.state.session) {
      if (this.holds()) await this.upload(this.hooks.currentRows());
    } else {
      await this.initSession(this.hooks.currentRows());
    }
  };

  private cancelUpload(): void {
    if (this.uploadTimer) clearTimeout(this.uploadTimer);
    this.uploadTimer = null;
  }

  /** Undoes `dispose` for a screen mounted again with the same controller. */
  activate(): void {
    this.disposed = false;
    this.keepLease();
  }

  dispose(): void {
    this.cancelUpload();
    this.disposed = true;
    this.keepLease();
    this.listeners.clear();
  }
}
