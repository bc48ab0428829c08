// @vitest-environment jsdom
// The store form's saves against the stand-in: an edit reaches the cloud, and the local store row
// only when the edited store is the one this till works on.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "../frontend/data/db";
import { createTestDatabase, type TestDatabase } from "../frontend/data/testing/test-database";
import { saveFleetStore } from "../frontend/shell/fleet-store-mutations";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();

describe("saving a store of the account", () => {
  let db: TestDatabase;
  beforeEach(() => {
    pointClientAt(served.cloud);
    db = createTestDatabase("browser");
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.restoreAllMocks();
    db.cleanup();
  });

  it("writes an edit of the active store to its local row too, and of another store to the cloud only", async () => {
    const owner = signedInOwner(served.cloud);
    const annex = served.cloud.test.seedStore(owner.accountId, { name: "Annex" });
    for (const store of [owner.store, annex]) await execute("INSERT INTO stores (id, name, store_type) VALUES (?, ?, 'pharmacy')", [store.id, store.name]);
    const values = (name: string) => ({ name: ` ${name} `, location: "Ikeja", address: "1 Allen Ave", phone: "0801", store_type: "supermarket" as const });

    await saveFleetStore({ values: values("Main Renamed"), storeId: owner.store.id, activeStoreId: owner.store.id });
    await saveFleetStore({ values: values("Annex Renamed"), storeId: annex.id, activeStoreId: owner.store.id });

    const cloudStores = served.cloud.test.stores(owner.accountId).map((store) => [store.name, store.location, store.store_type]);
    expect(cloudStores).toEqual([
      ["Main Renamed", "Ikeja", "supermarket"],
      ["Annex Renamed", "Ikeja", "supermarket"],
    ]);
    const local = await query("SELECT id, name, location, address, phone, store_type FROM stores ORDER BY name");
    expect(local).toEqual([
      { id: annex.id, name: "Annex", location: null, address: null, phone: null, store_type: "pharmacy" },
      { id: owner.store.id, name: "Main Renamed", location: "Ikeja", address: "1 Allen Ave", phone: "0801", store_type: "supermarket" },
    ]);
    const queued = await query<{ record_id: string; operation: string }>("SELECT record_id, operation FROM _sync_queue WHERE table_name = 'stores'");
    expect(queued).toEqual([{ record_id: owner.store.id, operation: "UPDATE" }]);
  });

  it("refuses the edit of someone who may not manage stores and leaves the local row alone", async () => {
    const cashier = signedInOwner(served.cloud, { role: "cashier" });
    await execute("INSERT INTO stores (id, name) VALUES (?, 'Main')", [cashier.store.id]);
    await expect(
      saveFleetStore({ values: { name: "Mine", location: "", address: "", phone: "", store_type: "pharmacy" }, storeId: cashier.store.id, activeStoreId: cashier.store.id }),
    ).rejects.toThrow("You are not allowed to manage stores.");
    expect(await query("SELECT name FROM stores")).toEqual([{ name: "Main" }]);
    // The refusal is reported to the cloud as an unexpected one (and has landed before the file's stand-in closes).
    await vi.waitFor(() => expect(served.cloud.test.clientErrors().map((error) => error.body.status)).toContain(403));
  });
});
