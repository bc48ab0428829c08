import { afterEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "../db";
import { createTestDatabase, type TestDatabase } from "../testing/test-database";
import { restoreImage } from "./browser";

// The key-value store is the browser's; here it keeps the copies in memory, and a test may hold
// the storing of the outgoing database's copy, which happens in the middle of the swap.
const stored = new Map<string, unknown>();
let holdStore: { reached: () => void; until: Promise<void> } | null = null;
vi.mock("@/foundation/storage/keyval", () => ({
  keyvalGet: async (key: string) => stored.get(key),
  keyvalDelete: async (key: string) => void stored.delete(key),
  keyvalSet: async (key: string, value: unknown) => {
    stored.set(key, value);
    if (!holdStore) return;
    holdStore.reached();
    await holdStore.until;
  },
}));

let test: TestDatabase;
afterEach(() => {
  test?.cleanup();
  stored.clear();
  holdStore = null;
});

describe("restoring in the browser", () => {
  it("holds back statements issued during the swap, then runs them on the restored data", async () => {
    test = createTestDatabase("browser");
    await execute("INSERT INTO products (id, name) VALUES ('p-backup', 'from the backup')");
    const backup = Uint8Array.from(test.persistence.image as Uint8Array);
    await execute("UPDATE products SET id = 'p-live', name = 'live stock'");

    let reached!: () => void;
    let release!: () => void;
    const inSwap = new Promise<void>((resolve) => (reached = resolve));
    holdStore = { reached, until: new Promise<void>((resolve) => (release = resolve)) };
    const restoring = restoreImage(backup);
    await inSwap;
    const read = query<{ id: string }>("SELECT id FROM products ORDER BY id");
    const write = execute("INSERT INTO products (id, name) VALUES ('p-new', 'written meanwhile')");
    release();

    expect(await restoring).toEqual({ snapshotSucceeded: true });
    expect(await read).toEqual([{ id: "p-backup" }]);
    await write;
    expect(await query("SELECT id FROM products ORDER BY id")).toEqual([{ id: "p-backup" }, { id: "p-new" }]);
  });
});
