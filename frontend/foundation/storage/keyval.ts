// The browser key-value store for values too large for local storage (the browser build's
// database image and its safety copies): IndexedDB database "keyval-store", object store "keyval".
import { del, get, promisifyRequest, set, type UseStore } from "idb-keyval";

export const KEYVAL_DATABASE = "keyval-store";
const KEYVAL_OBJECT_STORE = "keyval";

let connection: Promise<IDBDatabase> | null = null;

function open(): Promise<IDBDatabase> {
  const request = indexedDB.open(KEYVAL_DATABASE);
  request.onupgradeneeded = () => request.result.createObjectStore(KEYVAL_OBJECT_STORE);
  const opened = promisifyRequest(request).then((db) => {
    // The browser may close the connection (storage pressure, database deleted): open anew next time.
    const forget = () => {
      if (connection === opened) connection = null;
    };
    db.onclose = forget;
    db.onversionchange = () => {
      db.close();
      forget();
    };
    return db;
  });
  opened.catch(() => {
    if (connection === opened) connection = null;
  });
  return opened;
}

export const keyvalStore: UseStore = async (txMode, callback) => {
  connection ??= open();
  const db = await connection;
  return callback(db.transaction(KEYVAL_OBJECT_STORE, txMode).objectStore(KEYVAL_OBJECT_STORE));
};

export function keyvalGet<T>(key: string): Promise<T | undefined> {
  return get<T>(key, keyvalStore);
}

export function keyvalSet(key: string, value: unknown): Promise<void> {
  return set(key, value, keyvalStore);
}

export function keyvalDelete(key: string): Promise<void> {
  return del(key, keyvalStore);
}

/** Deletes the whole database; the next call opens a fresh one. */
export async function deleteKeyvalDatabase(): Promise<void> {
  const current = connection;
  connection = null;
  if (current) (await current.catch(() => null))?.close();
  await new Promise<void>((resolve, reject) => {
    const request = indexedDB.deleteDatabase(KEYVAL_DATABASE);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error);
    // Another tab still holds it open; the deletion completes once that tab lets go.
    request.onblocked = () => resolve();
  });
}
