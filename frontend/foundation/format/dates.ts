/**
 * Dates as screens show them. Values are ISO-8601 text or dates; rows that SQLite stamped itself
 * carry "YYYY-MM-DD HH:MM:SS" without a zone, which is UTC (`toUtcInstant`). A bare "YYYY-MM-DD"
 * is a calendar day and is read as local midnight. Nothing here throws: a missing or unreadable
 * value gives the function's fallback text.
 */
import { addMonths, format, formatDistance, isValid } from "date-fns";

export { constructNow, differenceInCalendarMonths, endOfMonth } from "date-fns";

export type DateInput = string | Date | null | undefined;
export type ExpiryStatus = "expired" | "expiring_soon" | "healthy";

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const SQLITE_STAMP = /^(\d{4}-\d{2}-\d{2}) (\d{2}:\d{2}:\d{2}(?:\.\d+)?)$/;

/** "YYYY-MM-DD HH:MM:SS[.fff]" becomes "YYYY-MM-DDTHH:MM:SS[.fff]Z"; other text is returned as is. */
export function toUtcInstant(text: string): string {
  const match = SQLITE_STAMP.exec(text);
  return match ? `${match[1]}T${match[2]}Z` : text;
}

/** A calendar day "YYYY-MM-DD" as local midnight (never UTC midnight); other text as the platform reads it. */
export function parseLocalDateOnly(text: string): Date {
  const match = DATE_ONLY.exec(text);
  if (!match) return new Date(text);
  return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
}

/**
 * The local calendar day "YYYY-MM-DD" as ISO UTC instants: its first millisecond (00:00:00.000
 * local) and its last (23:59:59.999 local), the bounds that stored ISO times are compared with.
 */
export function localDayBounds(day: string): { start: string; end: string } {
  const start = parseLocalDateOnly(day);
  const end = new Date(start);
  end.setHours(23, 59, 59, 999);
  return { start: start.toISOString(), end: end.toISOString() };
}

/** The value as a date, or null when it is missing or does not read as one. */
function toDate(value: DateInput): Date | null {
  if (value === null || value === undefined || value === "") return null;
  const date = value instanceof Date ? value : parseLocalDateOnly(toUtcInstant(value));
  return isValid(date) ? date : null;
}

/** Today in the device's local time as YYYY-MM-DD. */
export function getLocalTodayDate(): string {
  return format(new Date(), "yyyy-MM-dd");
}

export function formatDateToDDMMYYYY(value: DateInput): string {
  const date = toDate(value);
  return date ? format(date, "dd/MM/yyyy") : "";
}

function ordinalSuffix(day: number): string {
  if (day >= 11 && day <= 13) return "th";
  switch (day % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

/** "1st January, 2025", with ", 3:05 PM" after it when `withTime` is set. */
export function formatDateLong(value: DateInput, options: { withTime?: boolean } = {}): string {
  const date = toDate(value);
  if (!date) return "";
  const day = date.getDate();
  const text = `${day}${ordinalSuffix(day)} ${format(date, "MMMM")}, ${format(date, "yyyy")}`;
  return options.withTime ? `${text}, ${format(date, "h:mm a")}` : text;
}

export function formatDateTime(value: DateInput): string {
  if (value === null || value === undefined || value === "") return "N/A";
  const date = toDate(value);
  return date ? formatDateLong(date, { withTime: true }) : String(value);
}

/** The value in a date-fns pattern, such as "dd/MM/yyyy HH:mm". */
export function formatDateSafe(value: DateInput, pattern: string, fallback = "Unknown date"): string {
  const date = toDate(value);
  if (!date) return fallback;
  try {
    return format(date, pattern);
  } catch {
    return fallback;
  }
}

/** How long ago or ahead the value is, in words and without a suffix ("about 2 hours"). */
export function formatDistanceSafe(value: DateInput, fallback = "a while"): string {
  const date = toDate(value);
  if (!date) return fallback;
  try {
    return formatDistance(date, new Date());
  } catch {
    return fallback;
  }
}

/** "Mon, 5 Jan". */
export function formatHeaderDate(date: Date = new Date()): string {
  return isValid(date) ? format(date, "EEE, d MMM") : "";
}

export function getExpiryStatus(expiry: DateInput, months = 3): ExpiryStatus {
  const date = toDate(expiry);
  if (!date) return "healthy";
  const now = new Date();
  if (date < now) return "expired";
  if (date < addMonths(now, months)) return "expiring_soon";
  return "healthy";
}
