// @vitest-environment jsdom
// The device report sent to the stand-in's support inbox, from the diagnostics and on an operator's request.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { query } from "../frontend/data/db";
import type { TestDatabase } from "../frontend/data/testing/test-database";
import { SUPPORT_EMAIL } from "../frontend/foundation/build/constants";
import { startTillInspectionSession } from "../frontend/identity/inspection-session";
import { sendDiagnosticsReport } from "../frontend/sync/diagnostics";
import { runOperatorCommands } from "../frontend/sync/operator-commands";
import { installSyncServices } from "../frontend/sync/sync-services";
import { closeOwnerTill, openOwnerTill } from "./sync-testing";
import { pointClientAt, signedInOwner, useDevCloud } from "./testing";

const served = useDevCloud();

describe("sending to support", () => {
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

describe("a device report an operator asks for", () => {
  let db: TestDatabase;
  beforeEach(async () => {
    ({ db } = await openOwnerTill(served.cloud, "browser"));
    installSyncServices();
  });
  afterEach(() => closeOwnerTill(db));

  it("is built with the command's header, sent to support and audited", async () => {
    const [result] = await runOperatorCommands([{ id: "cmd-7", action: "send_device_report", issued_by: "support-1" }]);
    expect(result).toEqual({ id: "cmd-7", status: "applied", result: "report sent via support" });
    const report = served.cloud.test.supportReports().at(-1)!;
    expect(report.message).toMatch(/^Kelvora device report\n\nDevice: .+\nBuild: .+\nStore: .+\nRequested: remotely, command cmd-7\n/);
    expect(report.message).toContain("Sync queue: ");
    expect(await query("SELECT action, table_name, record_id FROM audit_logs WHERE action = 'DEVICE_REPORT_SENT_ON_REQUEST'")).toEqual([
      { action: "DEVICE_REPORT_SENT_ON_REQUEST", table_name: "sync_commands", record_id: "cmd-7" },
    ]);
  });

  it("is refused with the send's reason when support will not take it", async () => {
    served.cloud.test.addFault({ kind: "status", path: "/support", status: 429, body: { message: "slow down" } });
    const [result] = await runOperatorCommands([{ id: "cmd-8", action: "send_device_report" }]);
    expect(result).toEqual({ id: "cmd-8", status: "refused", result: "Too many reports sent just now. Download it instead, or wait a minute." });
  });
});
