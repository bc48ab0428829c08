/** The server's refusal reasons in one vocabulary, and which of them are final. */
import { REPORTED_PREFIX } from "../../data/change-queue";

const KNOWN_REASONS = new Set([
  "forbidden",
  "permission_denied",
  "unsupported_operation",
  "quantity_received_exceeds_ordered",
  "version_conflict",
  "stale_timestamp",
  "schema_mismatch",
]);

/** Refusals that retrying cannot change: the queue row is settled and the conflict logged. */
export const TERMINAL_REASONS = new Set(["version_conflict", "stale_timestamp", "quantity_received_exceeds_ordered", "permission_denied"]);

/** Reasons whose table is rewound, so the next pull brings the server's version back. */
export const REWINDING_REASONS = new Set(["version_conflict", "stale_timestamp"]);

export function canonicaliseReason(text: string | null | undefined): string {
  let reason = (text ?? "").trim();
  if (reason.startsWith(REPORTED_PREFIX.trim())) reason = reason.slice(REPORTED_PREFIX.trim().length).trim();
  if (KNOWN_REASONS.has(reason)) return reason;
  const lower = reason.toLowerCase();
  if (reason.startsWith("SQLSTATE") || lower.includes("duplicate entry") || lower.includes("constraint")) return "server_error";
  return "other";
}
