// @vitest-environment jsdom
// The device report sent to the stand-in's support inbox.
import { beforeEach, describe, expect, it } from "vitest";
import { SUPPORT_EMAIL } from "../frontend/foundation/build/constants";
import { startTillInspectionSession } from "../frontend/identity/inspection-session";
import { sendDiagnosticsReport } from "../frontend/sync/diagnostics";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

describe("sending to support", () => {
  const served = useDevCloud();
  beforeEach(() => pointClientAt(served.cloud));

  it("posts without the token, from the support address or the inspecting administrator", async () => {
    signedInOwner(served.cloud);
    await sendDiagnosticsReport({ report: "Kelvora device report", storeName: "", deviceLabel: "Till 1" });
    startTillInspectionSession({
      admin: { email: "admin@example.test" },
      sessionId: "s-1",
      hardExpiresAt: new Date(Date.now() + 60_000).toISOString(),
      idleExpiresAt: new Date(Date.now() + 60_000).toISOString(),
      storeId: null,
      deviceId: "KLV-1",
    });
    await sendDiagnosticsReport({ report: "second", storeName: "Main", deviceLabel: "x".repeat(300) });

    const [first, second] = served.cloud.test.supportReports();
    expect(first).toMatchObject({ name: "Till 1 (device report)", email: SUPPORT_EMAIL, subject: "Device report - unknown store", message: "Kelvora device report" });
    expect(second).toMatchObject({ email: "admin@example.test", subject: "Device report - Main" });
    expect(second.name).toHaveLength(255);
    expect(served.cloud.test.requests({ path: "/support" }).every((entry) => !entry.headers.authorization)).toBe(true);
  });

  it.each([
    [429, "Too many reports sent just now. Download it instead, or wait a minute."],
    [500, "Could not reach support. Download the report and send it another way."],
  ])("explains a %i answer", async (status, message) => {
    served.cloud.test.addFault({ kind: "status", path: "/support", status, body: { message: "no" } });
    await expect(sendDiagnosticsReport({ report: "r", storeName: "Main", deviceLabel: "Till" })).rejects.toThrow(message);
  });

  it("explains a cut connection", async () => {
    served.cloud.test.addFault({ kind: "refuse", path: "/support" });
    await expect(sendDiagnosticsReport({ report: "r", storeName: "Main", deviceLabel: "Till" })).rejects.toThrow("Could not reach support.");
  });
});
