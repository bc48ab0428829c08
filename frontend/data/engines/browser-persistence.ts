/**
 * What the browser engine needs beyond SQLite itself: the saved database image, the writer role
 * among the site's tabs, saving after writes and the flush when the page is hidden.
 *
 * The core reaches these only through `BrowserPersistence`. The default keeps the image in the
 * browser's key-value store under `kelvora_db`; its saves are fenced by the writer lock, so only
 * the tab that holds the writer role can ever write the image.
 */
import { APP_EVENTS, emitAppEvent } from "@/foundation/events/app-events";
import { readRaw, removeKey } from "@/foundation/storage/browser-storage";
import { keyvalGet, keyvalSet, keyvalStore } from "@/foundation/storage/keyval";
import { promisifyRequest } from "idb-keyval";
import { logDataError } from "../log";
import { createImageSaver } from "./image-save";
import type { BrowserDatabase } from "./sqljs";
import { createWriterLock, type TakeoverAnswer, type WriterLock } from "./writer-lock";

/** Key of the database image (`APP_NAME` lower-cased, then "_db"). */
export const DATABASE_IMAGE_KEY = "kelvora_db";
/** Where an image that could not be opened, or was discarded, is kept. */
export const UNREADABLE_IMAGE_BACKUP_KEY = "kelvora_db_pre_reset_backup";
/** The fencing number of the current writer; every image write checks it in the same transaction. */
export const WRITER_FENCE_KEY = "kelvora_db_writer_fence";

const SAVE_FAILURE_NOTICE_INTERVAL_MS = 300_000;

/** What the persistence takes from the core once the database is being opened. */
export interface CoreLink {
  writeEpoch(): number;
  /** The open database, or null before the open finished. */
  currentDatabase(): BrowserDatabase | null;
  /** Replaces the in-memory database with the saved image; false when that failed. */
  rehydrate(): Promise<boolean>;
  /**
   * Runs `work` once the transactions and statements already waiting or running have finished,
   * with every later one held back until it is done.
   */
  holdWrites<T>(work: () => Promise<T>): Promise<T>;
}

export interface BrowserPersistence {
  /** The saved image, moving a legacy copy out of local storage first; null when there is none. */
  readImage(): Promise<Uint8Array | null>;
  /** Keeps an image that failed to open, so no later save can destroy it; throws when it cannot. */
  keepUnreadableImage(image: Uint8Array): Promise<void>;
  /** Settles once this tab knows whether it is the writer. */
  initWriterLock(link: CoreLink): Promise<void>;
  isWriterTab(): boolean;
  /** Writes the current database as the saved image; true when it (or a newer one) was written. */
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

function claimFenceInStore(): Promise<number> {
  return keyvalStore("readwrite", (store) => {
    const read = store.get(WRITER_FENCE_KEY);
    let next = 1;
    read.onsuccess = () => {
      next = (typeof read.result === "number" ? read.result : 0) + 1;
      store.put(next, WRITER_FENCE_KEY);
    };
    return promisifyRequest(store.transaction).then(() => next);
  });
}

/**
 * Writes the image only while `fence` is still the stored one; "fenced" when another tab took over.
 * The write is issued with the fence read, not after it, so a page torn down while it runs (the
 * flush when a page goes away) still completes it; a mismatched fence aborts the transaction.
 */
function writeFencedImage(image: Uint8Array, fence: number | null): Promise<"written" | "fenced"> {
  if (fence === null) return keyvalSet(DATABASE_IMAGE_KEY, image).then(() => "written");
  return keyvalStore("readwrite", (store) => {
    let fenced = false;
    const read = store.get(WRITER_FENCE_KEY);
    store.put(image, DATABASE_IMAGE_KEY);
    read.onsuccess = () => {
      if (read.result === fence) return;
      fenced = true;
      store.transaction.abort();
    };
    return promisifyRequest(store.transaction).then(
      () => "written" as const,
      (error: unknown) => (fenced ? ("fenced" as const) : Promise.reject(error)),
    );
  });
}

export interface DefaultBrowserPersistence extends BrowserPersistence {
  hasUnpersistedWrites(): boolean;
  saveBeforeWriterHandoff(): Promise<boolean>;
  readonly writerLock: WriterLock;
}

export function createBrowserPersistence(): DefaultBrowserPersistence {
  let link: CoreLink | null = null;
  let lastFailureNotice = -Infinity;
  let exitFlushInstalled = false;
  let lock: WriterLock | null = null;

  const writerLock = (): WriterLock =>
    (lock ??= createWriterLock({
      locks: typeof navigator !== "undefined" ? navigator.locks : undefined,
      channel: typeof BroadcastChannel !== "undefined" ? new BroadcastChannel("kelvora-db-writer-handoff") : undefined,
      claimFence: () =>
        claimFenceInStore().catch((error: unknown) => {
          logDataError("[DB] Could not record this tab as the writer; saves go unfenced", error);
          return null;
        }),
      saveForHandoff: (handOver) => saveForHandoff(handOver),
    }));

  function noticeSaveFailure(error: unknown): void {
    logDataError("Failed to save DB to IndexedDB", error);
    const now = Date.now();
    if (now - lastFailureNotice < SAVE_FAILURE_NOTICE_INTERVAL_MS) return;
    lastFailureNotice = now;
    emitAppEvent(APP_EVENTS.dbSaveFailed, { error });
  }

  const saver = createImageSaver({
    writeEpoch: () => link?.writeEpoch() ?? 0,
    async writeImage(image) {
      const current = writerLock();
      // Checked again right before the write: a hand-over or a steal may have come in meanwhile.
      if (!current.isWriter()) return false;
      try {
        const outcome = await writeFencedImage(image, current.fence());
        if (outcome === "fenced") {
          current.lostWriterRole();
          return false;
        }
        return true;
      } catch (error) {
        noticeSaveFailure(error);
        return false;
      }
    },
  });

  async function saveDatabase(database: BrowserDatabase): Promise<boolean> {
    if (!writerLock().isWriter()) return false;
    return saver.save(() => database.export());
  }

  /**
   * The last save of a writer that hands over: after every transaction in flight has finished, with
   * later writes held back until `handOver` (when given) has run on a successful save, so they meet
   * the read-only tab and never a database whose image was already handed on.
   */
  async function saveForHandoff(handOver?: () => void): Promise<boolean> {
    const save = async () => {
      const database = link?.currentDatabase();
      // Nothing opened, nothing to lose.
      const saved = !database || (await saveDatabase(database)) || !saver.hasUnpersistedWrites();
      if (saved) handOver?.();
      return saved;
    };
    return link ? link.holdWrites(save) : save();
  }

  return {
    get writerLock() {
      return writerLock();
    },
    async readImage() {
      const saved = await keyvalGet<Uint8Array>(DATABASE_IMAGE_KEY);
      return saved ?? moveLegacyImage();
    },
    async keepUnreadableImage(image) {
      try {
        await keyvalSet(UNREADABLE_IMAGE_BACKUP_KEY, image);
      } catch (error) {
        // Going on would let the next save overwrite the only copy of the store's data.
        logDataError("[DB] Failed to keep the unreadable local database", error);
        throw error;
      }
    },
    async initWriterLock(coreLink) {
      link = coreLink;
      await writerLock().init(() => coreLink.rehydrate());
    },
    isWriterTab: () => writerLock().isWriter(),
    saveDatabase,
    installExitFlush() {
      if (exitFlushInstalled || typeof window === "undefined") return;
      exitFlushInstalled = true;
      const flush = () => {
        const database = link?.currentDatabase();
        if (database && writerLock().isWriter() && saver.hasUnpersistedWrites()) void saver.flush(() => database.export());
      };
      window.addEventListener("pagehide", flush);
      document.addEventListener("visibilitychange", () => {
        if (document.visibilityState === "hidden") flush();
      });
    },
    hasUnpersistedWrites: () => saver.hasUnpersistedWrites(),
    async saveBeforeWriterHandoff() {
      await writerLock().runBeforeHandoffHooks();
      return saveForHandoff();
    },
  };
}

export const defaultBrowserPersistence = createBrowserPersistence();

export const hasUnpersistedWrites = (): boolean => defaultBrowserPersistence.hasUnpersistedWrites();
export const saveBeforeWriterHandoff = (): Promise<boolean> => defaultBrowserPersistence.saveBeforeWriterHandoff();
export const onWriterTabChange = (listener: (isWriter: boolean) => void) =>
  defaultBrowserPersistence.writerLock.onWriterTabChange(listener);
export const onPromotionFailed = (listener: () => void) => defaultBrowserPersistence.writerLock.onPromotionFailed(listener);
export const onBeforeWriterHandoff = (hook: () => Promise<void> | void) =>
  defaultBrowserPersistence.writerLock.onBeforeWriterHandoff(hook);
export const requestWriterTakeover = (): Promise<TakeoverAnswer> =>
  defaultBrowserPersistence.writerLock.requestWriterTakeover();
export const stealWriterLock = (rehydrate?: () => Promise<boolean>): Promise<boolean> =>
  defaultBrowserPersistence.writerLock.stealWriterLock(rehydrate);
