import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startDevCloud, type DevCloud } from "../../devcloud/server";
import { bundlePageScript } from "../lib/test-page";
import { DesktopSession } from "../lib/webdriver";

type Outcome = { ok: true; value: unknown } | { ok: false; error: string; status: number | null; noise: boolean };

const bundleHarness = () => bundlePageScript(path.join(import.meta.dirname, "cloud-harness/cloud-harness.ts"));

// The cloud client inside the real program, against the stand-in on loopback.
describe("the cloud client in the desktop program", () => {
  let cloud: DevCloud;
  let session: DesktopSession;
  const call = (name: "login" | "stores", ...args: unknown[]) =>
    session.executeAsync<Outcome>(
      `const done = arguments[arguments.length - 1]; window.kelvoraCloud[arguments[0]](...arguments[1]).then(done);`,
      name,
      args,
    );

  beforeAll(async () => {
    cloud = await startDevCloud();
    const harness = await bundleHarness();
    session = await DesktopSession.start();
    await session.waitForFrameStart();
    await session.execute("localStorage.setItem('kelvo_api_url', arguments[0]);", cloud.apiUrl);
    await session.execute(harness);
  });
  afterAll(async () => {
    await session?.close();
    await cloud?.close();
  });

  it("reaches the stand-in from the app's scheme with the device headers, and reads a refused connection as sync noise", async () => {
    cloud.test.seedAccount({ email: "owner@shop.test", password: "correct horse", store_name: "Shop" });
    expect(await session.execute("return window.kelvoraCloud.label();")).toBe("Desktop App (Linux)");

    expect(await call("login", "owner@shop.test", "correct horse")).toEqual({ ok: true, value: { linked: true } });
    const [login] = cloud.test.requests({ path: "/login" });
    expect(login.headers).toMatchObject({ origin: "kelvora://localhost", "x-device-label": "Desktop App (Linux)" });
    expect(login.headers["x-device-id"]).toMatch(/^KLV-[0-9A-Z]{1,9}$/);
    expect(login.headers["x-app-version"]).toMatch(/^\d+\.\d+\.\d+$/);
    expect(await call("stores")).toMatchObject({ ok: true, value: [{ name: "Shop" }] });

    cloud.test.addFault({ kind: "refuse" });
    const refused = await call("stores");
    // WebKit's own text for it ("Load failed") is among the expected sync noise.
    expect(refused).toMatchObject({ ok: false, status: null, noise: true });
  });
});
