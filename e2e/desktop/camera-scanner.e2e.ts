// The camera scanner dialog of the product form in the real window, its camera WebKit's mock
// device (the development program's test hook): the dialog reaches the live picture, and closing
// it stops the camera.
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const MANAGER = { id: "u-ngozi", first_name: "Ngozi", last_name: "Eze", username: "ngozi", role: "manager", store_id: "store-1" };
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";
const scannerState = "return document.querySelector('[data-slot=camera-scanner]')?.getAttribute('data-state') ?? null";
const liveTracks = "return (window.__streams ?? []).flatMap((s) => s.getTracks()).filter((t) => t.readyState === 'live').length";

describe("camera scanner in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
    delete process.env.KELVORA_TEST_MOCK_CAMERA;
  });

  it("shows the mock camera's live picture and stops the camera on closing", async () => {
    const dirs = makeUserDirs();
    await prepareDeviceWithStoredUser(
      dirs,
      MANAGER,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ngozi', 'Ngozi', 'Eze', 'ngozi', '1234', 'manager', 'store-1', 1);`,
    );
    process.env.KELVORA_TEST_MOCK_CAMERA = "1";
    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.body.textContent.includes('Enter your PIN to unlock')", 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    await session.execute("window.next.router.push('/inventory/catalog?action=add')");
    await session.waitFor("return [...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent.trim() === 'Scan Barcode')", 20_000);
    await session.execute(`
      const streams = [];
      window.__streams = streams;
      const open = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
      navigator.mediaDevices.getUserMedia = async (constraints) => { const stream = await open(constraints); streams.push(stream); return stream; };
      [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === 'Scan Barcode').click();`);

    // Asked first unless WebKit already reports the camera as allowed.
    await session.waitFor(`const state = (() => { ${scannerState} })(); if (state === 'prompt') { [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Enable Camera')?.click(); return false; } return state === 'scanning';`, 20_000);
    await session.waitFor("const video = document.querySelector('[data-slot=camera-scanner] video'); return video !== null && video.readyState >= 2 && video.videoWidth > 0", 20_000);
    expect(await session.execute(liveTracks)).toBe(1);

    await session.execute("document.activeElement?.blur(); document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))");
    await session.waitFor("return document.querySelector('[data-slot=camera-scanner]') === null");
    await session.waitFor(`return (() => { ${liveTracks} })() === 0`);
  });
});
