// The sync tests' till (unit layer only: it opens the front end's database, which the browser and
// desktop test layers, importing ./testing.ts, must not load in Node).
import { vi } from "vitest";
import { initDatabase, setActiveStoreId } from "../frontend/data/db";
import { createTestDatabase, type EngineName, type TestDatabase } from "../frontend/data/testing/test-database";
import { setStoredUser } from "../frontend/foundation/storage/named-keys";
import type { DevCloud } from "./server";
import { pointClientAt, signedInOwner } from "./testing";

/**
 * A till of a new business on the stand-in: the client pointed at it with a clean slate, the
 * owner signed in and stored as the device's user, a fresh database on `engine` for the owner's
 * store, and the console quiet. `closeOwnerTill` undoes it.
 */
export async function openOwnerTill(cloud: DevCloud, engine: EngineName): Promise<{ db: TestDatabase; owner: ReturnType<typeof signedInOwner> }> {
  pointClientAt(cloud);
  cloud.test.clearPullSwitches();
  cloud.test.clearPushSwitches();
  const owner = signedInOwner(cloud);
  setStoredUser({ id: owner.user.id, role: "store_owner", username: "owner" });
  const db = createTestDatabase(engine);
  await initDatabase();
  setActiveStoreId(owner.store.id);
  for (const level of ["log", "info", "warn", "error", "debug"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  return { db, owner };
}

export function closeOwnerTill(db: TestDatabase | undefined): void {
  db?.cleanup();
  setActiveStoreId(null);
  vi.restoreAllMocks();
}
