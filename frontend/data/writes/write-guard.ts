/**
 * The refusal of every record write while an admin till inspection is running. The session itself
 * is kept by the sign-in side, which registers the test for a live inspection here at start-up.
 */

export const READ_ONLY_REFUSAL_MESSAGE =
  "This is a read-only admin inspection session. Sign in as a store user to make changes.";

let inspectionSessionActive: () => boolean = () => false;

/** Registers the test for a live admin till-inspection session (one slot; a later call replaces it). */
export function registerInspectionSessionCheck(check: () => boolean): void {
  inspectionSessionActive = check;
}

/** Throws the read-only refusal while an inspection session is active. */
export function assertWritable(): void {
  if (inspectionSessionActive()) throw new Error(READ_ONLY_REFUSAL_MESSAGE);
}
