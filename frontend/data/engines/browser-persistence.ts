/**
 * What the browser engine needs beyond SQLite itself: the saved database image, the writer role
 * among the site's tabs, saving after writes and the flush when the page is hidden.
 *
 * The core reaches these only through `BrowserPersistence`. The default below keeps the image in
 * the browser's key-value store and treats this tab as the only writer.
 */
import { readRaw, removeKey } from "@/foundation/storage/browser-storage";
import { keyvalGet, keyvalSet } from "@/foundation/storage/keyval";
import { logDataError } from "../log";
import type { BrowserDatabase } from "./sqljs";

/** Key of the database image (`APP_NAME` lower-cased, then "_db"). */
export const DATABASE_IMAGE_KEY = "kelvora_db";
/** Where an image that could not be opened is kept before the page goes on with an empty one. */
export const UNREADABLE_IMAGE_BACKUP_KEY = "kelvora_db_pre_reset_backup";

export interface BrowserPersistence {
  /** The saved image, moving a legacy copy out of local storage first; null when there is none. */
  readImage(): Promise<Uint8Array | null>;
  /** Keeps an image that failed to open, so the next save cannot destroy it. */
  keepUnreadableImage(image: Uint8Array): Promise<void>;
  /** Settles once this tab knows whether it is the writer. */
  initWriterLock(): Promise<void>;
  isWriterTab(): boolean;
  /** Writes the current database as the saved image; true when it was written. */
  saveDatabase(database: BrowserDatabase): Promise<boolean>;
  installExitFlush(): void;
}

/** An image kept by an early version in local storage, as a JSON array of byte values. */
async function moveLegacyImage(): Promise<Uint8Array | null> {
  const legacy = readRaw(DATABASE_IMAGE_KEY, "local");
  if (legacy === null) return null;
  const image = Uint8Array.from(JSON.parse(legacy) as number[]);
  try {
    await keyvalSet(DATABASE_IMAGE_KEY, image);
    removeKey(DATABASE_IMAGE_KEY, "local");
  } catch (error) {
    logDataError("Failed to migrate legacy db", error);
  }
  return image;
}

export const defaultBrowserPersistence: BrowserPersistence = {
  async readImage() {
    const saved = await keyvalGet<Uint8Array>(DATABASE_IMAGE_KEY);
    return saved ?? moveLegacyImage();
  },
  async keepUnreadableImage(image) {
    try {
      await keyvalSet(UNREADABLE_IMAGE_BACKUP_KEY, image);
    } catch (error) {
      logDataError("[DB] Failed to keep the unreadable local database", error);
    }
  },
  async initWriterLock() {},
  isWriterTab: () => true,
  async saveDatabase(database) {
    try {
      await keyvalSet(DATABASE_IMAGE_KEY, database.export());
      return true;
    } catch (error) {
      logDataError("Failed to save DB to IndexedDB", error);
      return false;
    }
  },
  installExitFlush() {},
};

