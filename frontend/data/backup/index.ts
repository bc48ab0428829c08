/**
 * Whole-database operations for the settings area and first-run set-up: backup, restore, undo of
 * a browser restore, clearing the device, and discarding an unreadable browser image. Operations
 * of one engine refuse to run on the other and name the one to use there.
 */
import { usesHostEngine } from "../db";
import { writeBackupFile, restoreFromFile } from "./desktop";
import { currentDatabaseBytes, discardSavedImage, restoreImage, restorePreviousImage } from "./browser";
import { clearBusinessData, clearForNewStore } from "./reset";

export { backupFileName, hasSqliteHeader, NOT_SQLITE_MESSAGE } from "./backup-file";
export { CLOSE_BEFORE_RESTORE_FAILED } from "./desktop";
export { DEVICE_RESET_TABLES } from "./reset";

function desktopOnly(name: string, instead: string): void {
  if (!usesHostEngine()) throw new Error(`${name} works only in the desktop app; in the browser use ${instead}.`);
}

function browserOnly(name: string, instead: string): void {
  if (usesHostEngine()) throw new Error(`${name} works only in the browser; in the desktop app use ${instead}.`);
}

export async function backupDatabaseToFile(): Promise<{ success: boolean; path?: string }> {
  desktopOnly("backupDatabaseToFile", "getDatabaseBinary");
  return writeBackupFile();
}

export async function restoreDatabaseFromFile(): Promise<{ success: boolean }> {
  desktopOnly("restoreDatabaseFromFile", "restoreDatabase");
  return restoreFromFile();
}

export function getDatabaseBinary(): Uint8Array | null {
  return currentDatabaseBytes();
}

export async function restoreDatabase(bytes: Uint8Array): Promise<{ snapshotSucceeded: boolean }> {
  browserOnly("restoreDatabase", "restoreDatabaseFromFile");
  return restoreImage(bytes);
}

export async function restorePreRestoreSnapshot(): Promise<boolean> {
  browserOnly("restorePreRestoreSnapshot", "restoreDatabaseFromFile");
  return restorePreviousImage();
}

export const discardLocalDatabaseBlob = discardSavedImage;
export const resetDatabase = (): Promise<void> => clearBusinessData();
export const clearDatabaseForNewStore = clearForNewStore;
