/**
 * Throwing away a browser database image that cannot be opened, keeping a copy for support. Inside
 * the desktop program the database file is the host's and nothing changes here.
 */
import { isDesktopHost } from "@/foundation/host/bridge";
import { keyvalDelete, keyvalGet, keyvalSet } from "@/foundation/storage/keyval";
import { DATABASE_IMAGE_KEY, UNREADABLE_IMAGE_BACKUP_KEY } from "../engines/browser-persistence";
import { logDataError } from "../log";

/** Answers whether a copy was kept; throws, having deleted nothing, when the image cannot be removed. */
export async function discardLocalDatabaseBlob(): Promise<{ backedUp: boolean }> {
  if (isDesktopHost()) return { backedUp: false };
  let backedUp = false;
  try {
    const image = await keyvalGet<Uint8Array>(DATABASE_IMAGE_KEY);
    if (image) {
      await keyvalSet(UNREADABLE_IMAGE_BACKUP_KEY, image);
      backedUp = true;
    }
  } catch (error) {
    logDataError("[DB] Failed to snapshot the local database before reset", error);
  }
  await keyvalDelete(DATABASE_IMAGE_KEY);
  return { backedUp };
}
