// Size limits of crash records and the two ways text is cut to them.

export const MAX_CRASH_MESSAGE_LENGTH = 2000;
export const MAX_CRASH_CONTEXT_LENGTH = 2000;
export const MAX_CRASH_STACK_LENGTH = 8000;
export const MAX_CRASH_CONTENT_LENGTH = 16000;
export const MAX_FINGERPRINT_LENGTH = 255;

const TRUNCATION_MARKER = "…[truncated]";

function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (value === undefined) return "";
  try {
    return typeof value === "object" && value !== null ? JSON.stringify(value) : String(value);
  } catch {
    return String(value);
  }
}

/** The first `limit` characters followed by the marker, when the text is longer than `limit`. */
export function truncateForLog(value: unknown, limit = 300): string {
  const text = asText(value);
  return text.length > limit ? text.slice(0, limit) + TRUNCATION_MARKER : text;
}

/** Like `truncateForLog`, but the result, marker included, is at most `limit` characters. */
export function truncateToLimit(value: unknown, limit: number): string {
  const text = asText(value);
  if (text.length <= limit) return text;
  return text.slice(0, Math.max(0, limit - TRUNCATION_MARKER.length)) + TRUNCATION_MARKER;
}
