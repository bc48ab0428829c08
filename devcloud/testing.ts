// Test helpers around the stand-in: a fresh one per test file, and the front end's cloud client
// pointed at it with a clean slate (jsdom tests only: the client keeps its state in browser storage).
import { afterAll, beforeAll, vi } from "vitest";
import { initDatabase, setActiveStoreId } from "../frontend/data/db";
import { createTestDatabase, type EngineName, type TestDatabase } from "../frontend/data/testing/test-database";
import { setStoredUser } from "../frontend/foundation/storage/named-keys";
import { resetTelemetryMemory } from "../frontend/foundation/crash-log/telemetry";
import { resetCloudAddressMemory } from "../frontend/sync/cloud-address";
import { resetTokenMemory } from "../frontend/sync/token-store";
import { startDevCloud, type DevCloud } from "./server";

/** Starts a fresh in-memory stand-in on a free port before the file's tests, closes it after. */
export function useDevCloud(): { readonly cloud: DevCloud } {
  let cloud: DevCloud | undefined;
  beforeAll(async () => {
    cloud = await startDevCloud();
  });
  afterAll(async () => {
    await cloud?.close();
  });
  return {
    get cloud() {
      if (!cloud) throw new Error("the stand-in is used before its set-up ran");
      return cloud;
    },
  };
}

/** Empties browser storage and the client's memories, and points the client at `cloud`. */
export function pointClientAt(cloud: DevCloud): void {
  localStorage.clear();
  sessionStorage.clear();
  window.__KLV_API_LOGS__ = [];
  resetTokenMemory();
  resetTelemetryMemory();
  localStorage.setItem("kelvo_api_url", cloud.apiUrl);
  resetCloudAddressMemory();
  cloud.test.clearFaults();
  cloud.test.clearRequests();
  cloud.test.useRealClock();
}

let accounts = 0;

/** A new business on the stand-in with its owner signed in on this client. */
export function signedInOwner(cloud: DevCloud, fields: { role?: string } = {}) {
  accounts += 1;
  const email = `owner${accounts}@example.test`;
  const seeded = cloud.test.seedAccount({ email, password: "correct horse", first_name: "Ada", last_name: "Obi", store_name: `Store ${accounts}` });
  const user = fields.role ? cloud.test.seedStaff(seeded.accountId, { email: `staff${accounts}@example.test`, password: "correct horse", role: fields.role, store_id: seeded.store.id }) : seeded.user;
  const { token, sessionId } = cloud.test.issueToken(user.id);
  localStorage.setItem("auth_token", token);
  localStorage.setItem("auth_token_issued_at", String(Date.now()));
  resetTokenMemory();
  return { ...seeded, user, email, token, sessionId };
}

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
