/** What to ask before switching account or signing out while work would be left behind; null when nothing is. */
export interface ExitConfirmation {
  title: string;
  paragraphs: string[];
  confirmLabel: string;
  destructive: boolean;
}

const COUNT_IN_PROGRESS =
  "A cycle count is in progress. It is saved on this device and opens where you left off when you, or a colleague, sign back in here. If this till was online while counting, the counted rows are also held in the store's cloud count session, so another till can take the count over from Cycle Count. Rows counted offline only reach that session once this till is back online with Cycle Count open. Nothing changes stock until the count is submitted.";

export function exitConfirmation(kind: "switch" | "signOut", { pendingRows, countInProgress }: { pendingRows: number; countInProgress: boolean }): ExitConfirmation | null {
  const pending = kind === "signOut" && pendingRows > 0;
  if (!pending && !countInProgress) return null;
  const paragraphs = countInProgress ? [COUNT_IN_PROGRESS] : [];
  if (pending) {
    paragraphs.push(
      `You have ${pendingRows} offline ${pendingRows > 1 ? "transactions" : "transaction"} pending sync. If you log out now, another user logging into this device will sync them on their account.`,
    );
  }
  return {
    title: pending ? "Unsynced Changes Detected" : "Cycle count in progress",
    paragraphs,
    confirmLabel: kind === "switch" ? "Switch account" : pending ? "Sign Out Anyway" : "Sign out",
    destructive: pending,
  };
}
