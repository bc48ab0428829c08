// The browser build keeps its database image and writer fence in IndexedDB ("keyval-store", store
// "keyval"); tests read and write those entries from inside a page.
import type { Page } from "playwright-core";

/** A byte entry comes back as its numbers; an absent entry as null. */
export type KeyvalValue = number[] | number | string | null;

type StoredValue = { bytes: string } | number | string | null;

/**
 * The entry `key` as the page sees it now. Bytes cross from the page as base64 text: a database
 * image of a few megabytes as a JSON array of numbers takes the page and the driver seconds.
 */
export async function readKeyval(page: Page, key: string): Promise<KeyvalValue> {
  const stored = await page.evaluate(
    (name) =>
      new Promise<StoredValue>((resolve, reject) => {
        const request = indexedDB.open("keyval-store");
        request.onupgradeneeded = () => request.result.createObjectStore("keyval");
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const db = request.result;
          const read = db.transaction("keyval").objectStore("keyval").get(name);
          read.onsuccess = () => {
            db.close();
            const value = read.result as unknown;
            if (value === undefined) return resolve(null);
            if (!(value instanceof Uint8Array)) return resolve(value as StoredValue);
            let binary = "";
            for (let at = 0; at < value.length; at += 0x8000) binary += String.fromCharCode(...value.subarray(at, at + 0x8000));
            resolve({ bytes: btoa(binary) });
          };
          read.onerror = () => reject(read.error);
        };
      }),
    key,
  );
  return stored !== null && typeof stored === "object" ? Array.from(Buffer.from(stored.bytes, "base64")) : stored;
}

/**
 * Writes `value` at `key` (a number array is stored as bytes). With `add`, a number is added to the
 * stored number in the same transaction instead.
 */
export function writeKeyval(page: Page, key: string, value: number[] | number | string, { add = false } = {}): Promise<void> {
  return page.evaluate(
    ([name, given, adding]) =>
      new Promise<void>((resolve, reject) => {
        const request = indexedDB.open("keyval-store");
        request.onupgradeneeded = () => request.result.createObjectStore("keyval");
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const db = request.result;
          const tx = db.transaction("keyval", "readwrite");
          const store = tx.objectStore("keyval");
          const stored = Array.isArray(given) ? Uint8Array.from(given) : given;
          if (adding) {
            const read = store.get(name);
            read.onsuccess = () => store.put((read.result as number) + (stored as number), name);
          } else {
            store.put(stored, name);
          }
          tx.oncomplete = () => {
            db.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      }),
    [key, value, add] as const,
  );
}
