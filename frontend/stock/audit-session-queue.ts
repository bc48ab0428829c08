/**
 * Completions and abandonments of count sessions, queued in browser storage so that a till that
 * is offline when the count ends still closes its session later. One operation per session; one
 * flush at a time per window.
 */
import { readRaw, removeKey, writeRaw } from "@/foundation/storage/browser-storage";
import { abandonAuditSession, AuditSessionConflictError, AuditSessionRequestError, completeAuditSession } from "./audit-session-api";

/** Outside the storage-key registry: this module is its only reader and writer. */
export const AUDIT_SESSION_PENDING_OPS_KEY = "kelvo_audit_session_pending_ops";

/** A queued operation refused with 403 is kept this long, then dropped. */
const FORBIDDEN_RETRY_MS = 604_800_000;
const DROPPED_STATUSES = new Set([404, 410, 422]);

export type AuditSessionOp =
  | { kind: "complete"; sessionId: string; leaseVersion: number | null; submittedStockAuditId: string | null; storeId: string | null; queuedAt?: number }
  | { kind: "abandon"; sessionId: string; leaseVersion: number | null; reason: string; storeId: string | null; queuedAt?: number };

function readOps(): AuditSessionOp[] {
  const raw = readRaw(AUDIT_SESSION_PENDING_OPS_KEY);
  if (!raw) return [];
  try {
    const parsed: unknown = JSON.parse(raw);
    return Array.isArray(parsed) ? (parsed.filter((op) => op !== null && typeof op === "object" && typeof op.sessionId === "string") as AuditSessionOp[]) : [];
  } catch {
    return [];
  }
}

function writeOps(ops: readonly AuditSessionOp[]): void {
  try {
    if (ops.length === 0) removeKey(AUDIT_SESSION_PENDING_OPS_KEY);
    else writeRaw(AUDIT_SESSION_PENDING_OPS_KEY, JSON.stringify(ops));
    // The storage helpers swallow refusals; a read-back tells whether the list really landed.
    if ((readRaw(AUDIT_SESSION_PENDING_OPS_KEY) ?? "[]") !== JSON.stringify(ops)) throw new Error("storage refused the write");
  } catch (error) {
    console.warn("[AuditSession] Could not persist pending session ops", error);
  }
}

/** Queues the operation with `queuedAt` now, replacing any other of the same session. */
export function queueAuditSessionOp(op: AuditSessionOp, now: number = Date.now()): void {
  writeOps([...readOps().filter((queued) => queued.sessionId !== op.sessionId), { ...op, queuedAt: now }]);
}

export function pendingAuditSessionIds(): Set<string> {
  return new Set(readOps().map((op) => op.sessionId));
}

export function clearAuditSessionOps(): void {
  removeKey(AUDIT_SESSION_PENDING_OPS_KEY);
}

/** Whether a failed send of the operation settles it for good. */
export function isAuditSessionOpSettled(error: unknown, op: AuditSessionOp, now: number): boolean {
  if (error instanceof AuditSessionConflictError) return true;
  if (!(error instanceof AuditSessionRequestError)) return false;
  if (DROPPED_STATUSES.has(error.statusCode)) return true;
  return error.statusCode === 403 && now - (op.queuedAt ?? now) > FORBIDDEN_RETRY_MS;
}

function send(op: AuditSessionOp): Promise<void> {
  return op.kind === "complete"
    ? completeAuditSession(op.sessionId, op.leaseVersion ?? 0, op.submittedStockAuditId ?? null, op.storeId)
    : abandonAuditSession(op.sessionId, op.reason, op.leaseVersion, op.storeId);
}

async function flushOnce(): Promise<void> {
  let ops = readOps();
  if (ops.some((op) => op.queuedAt === undefined)) {
    const now = Date.now();
    ops = ops.map((op) => (op.queuedAt === undefined ? { ...op, queuedAt: now } : op));
    writeOps(ops);
  }
  for (const op of ops) {
    let settled: boolean;
    try {
      await send(op);
      settled = true;
    } catch (error) {
      settled = isAuditSessionOpSettled(error, op, Date.now());
    }
    // Read again: an operation may have been queued while this one was out.
    if (settled) writeOps(readOps().filter((queued) => queued.sessionId !== op.sessionId || (queued.queuedAt ?? 0) > (op.queuedAt ?? 0)));
  }
}

let running: Promise<void> | null = null;

/** Sends the queued operations; a call while a flush runs gets that flush. */
export function flushAuditSessionOps(): Promise<void> {
  if (!running) {
    running = flushOnce().finally(() => {
      running = null;
    });
  }
  return running;
}
