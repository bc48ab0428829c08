// Test helpers around the stand-in: a fresh one per test file, and the front end's cloud client
// pointed at it with a clean slate (jsdom tests only: the client keeps its state in browser storage).
import { afterAll, beforeAll } from "vitest";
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
