/**
 * Typing a day-month-year date as digits. Each digit is kept only while the digits so far can
 * still make a date; the first one that cannot ends the text.
 */
import { isValid, parse } from "date-fns";

/** Keeps the leading digits of a DDMMYYYY date that can still form a date (the year is not checked). */
export function sanitizeDateDigits(digits: string): string {
  let kept = "";
  for (const digit of digits.replace(/\D/g, "")) {
    const position = kept.length;
    const value = Number(digit);
    if (position === 0 && value > 3) break;
    if (position === 1) {
      const dayTens = Number(kept[0]);
      if (dayTens === 0 && value === 0) break;
      if (dayTens === 3 && value > 1) break;
    }
    if (position === 2 && value > 1) break;
    if (position === 3) {
      const monthTens = Number(kept[2]);
      if (monthTens === 0 && value === 0) break;
      if (monthTens === 1 && value > 2) break;
    }
    kept += digit;
  }
  return kept;
}

/** Digits as typed with "/" after the day and the month: "3112" gives "31/12". */
export function formatDateDigits(digits: string): string {
  if (digits.length <= 2) return digits;
  if (digits.length <= 4) return `${digits.slice(0, 2)}/${digits.slice(2)}`;
  return `${digits.slice(0, 2)}/${digits.slice(2, 4)}/${digits.slice(4)}`;
}

/** What the user typed into a date field, reduced to at most 8 digits that can form a date. */
export function digitsFromTyping(text: string): string {
  return sanitizeDateDigits(text.replace(/\D/g, "").slice(0, 8));
}

/** The date that 8 digits name, or null when they are not 8 or name no real day (31/02). */
export function dateFromDigits(digits: string): Date | null {
  if (digits.length !== 8) return null;
  const date = parse(digits, "ddMMyyyy", new Date());
  return isValid(date) ? date : null;
}
