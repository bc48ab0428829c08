import initSqlJs from "sql.js";
import { describe, expect, it } from "vitest";
import { createImageSaver } from "./image-save";

/** An image store whose writes finish only when the test lets them. */
function slowStore() {
  const written: Uint8Array[] = [];
  const waiting: Array<() => void> = [];
  let fail = false;
  return {
    written,
    failNext() {
      fail = true;
    },
    /** Lets every write finish, including those that start because an earlier one finished. */
    finishAll: async () => {
      const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
      await settle();
      while (waiting.length > 0) {
        waiting.shift()!();
        await settle();
      }
    },
    writeImage(image: Uint8Array) {
      return new Promise<boolean>((resolve) => {
        waiting.push(() => {
          if (fail) {
            fail = false;
            resolve(false);
            return;
          }
          written.push(image);
          resolve(true);
        });
      });
    },
  };
}

describe("image saving", () => {
  it("writes a quick run of saves as few images, the last holding every change", async () => {
    const SQL = await initSqlJs();
    const db = new SQL.Database();
    db.run("CREATE TABLE t (n INTEGER)");
    let epoch = 0;
    const store = slowStore();
    const saver = createImageSaver({ writeEpoch: () => epoch, writeImage: (image) => store.writeImage(image) });

    const results: Array<Promise<boolean>> = [];
    for (const n of [1, 2, 3]) {
      db.run("INSERT INTO t VALUES (?)", [n]);
      epoch++;
      results.push(saver.save(() => db.export()));
    }
    expect(saver.hasUnpersistedWrites()).toBe(true);
    await store.finishAll();

    expect(await Promise.all(results)).toEqual([true, true, true]);
    expect(store.written.length).toBeLessThanOrEqual(2);
    const last = new SQL.Database(store.written.at(-1));
    expect(last.exec("SELECT count(*) FROM t")[0].values[0][0]).toBe(3);
    expect(saver.hasUnpersistedWrites()).toBe(false);
  });

  it("reports a failed write, keeps the writes unpersisted and catches up on the next save", async () => {
    let epoch = 1;
    const store = slowStore();
    const saver = createImageSaver({ writeEpoch: () => epoch, writeImage: (image) => store.writeImage(image) });

    store.failNext();
    const failed = saver.save(() => new Uint8Array([1]));
    await store.finishAll();
    expect(await failed).toBe(false);
    expect(saver.hasUnpersistedWrites()).toBe(true);

    epoch = 2;
    const next = saver.save(() => new Uint8Array([2]));
    await store.finishAll();
    expect(await next).toBe(true);
    expect(store.written).toEqual([new Uint8Array([2])]);
    expect(saver.hasUnpersistedWrites()).toBe(false);
  });

  it("flushes the newest snapshot at once, ahead of a save still queued", async () => {
    let epoch = 1;
    const store = slowStore();
    const saver = createImageSaver({ writeEpoch: () => epoch, writeImage: (image) => store.writeImage(image) });
    const first = saver.save(() => new Uint8Array([1]));
    await new Promise((resolve) => setTimeout(resolve, 0)); // the first write is under way
    epoch = 2;
    void saver.save(() => new Uint8Array([2]));
    epoch = 3;
    const flushed = saver.flush(() => new Uint8Array([3]));
    await store.finishAll();

    expect([await first, await flushed]).toEqual([true, true]);
    // The queued snapshot was superseded: nothing older lands after the flush.
    expect(store.written).toEqual([new Uint8Array([1]), new Uint8Array([3])]);
    expect(saver.hasUnpersistedWrites()).toBe(false);
  });

  it("counts a write that throws as not saved", async () => {
    const saver = createImageSaver({
      writeEpoch: () => 1,
      writeImage: () => Promise.reject(new Error("QuotaExceededError")),
    });
    expect(await saver.save(() => new Uint8Array([1]))).toBe(false);
    expect(saver.hasUnpersistedWrites()).toBe(true);
  });
});
