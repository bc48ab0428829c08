import { describe, expect, it, vi } from "vitest";
import { APP_VERSION, DOWNLOAD_URL } from "@/foundation/build/constants";
import { downloadTargets, fetchLatestVersion, iosInstallCase, platformOf, type DeviceFacts } from "./system-info";

const IPHONE_SAFARI = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1";
const IPAD_AS_MAC = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15";
const device = (userAgent: string, facts: Partial<DeviceFacts> = {}): DeviceFacts => ({
  userAgent,
  maxTouchPoints: 5,
  underHost: false,
  standalone: false,
  hasMsStream: false,
  ...facts,
});

describe("iPhone and iPad installation help", () => {
  it.each([
    ["Safari on an iPhone", device(IPHONE_SAFARI), "safari"],
    ["an iPad reporting a Macintosh with touch points", device(IPAD_AS_MAC), "safari"],
    ["a Mac without touch points", device(IPAD_AS_MAC, { maxTouchPoints: 0 }), "hidden"],
    ["Chrome on an iPhone", device(IPHONE_SAFARI.replace("Version/17.4", "CriOS/124.0")), "other-browser"],
    ["an in-app browser, in any case", device(`${IPHONE_SAFARI} instagram 300.0`), "other-browser"],
    ["the installed app", device(IPHONE_SAFARI, { standalone: true }), "hidden"],
    ["under the host", device(IPHONE_SAFARI, { underHost: true }), "hidden"],
    ["a Windows phone's stream object", device(IPHONE_SAFARI, { hasMsStream: true }), "hidden"],
    ["Android", device("Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 Chrome/124.0 Mobile Safari/537.36"), "hidden"],
  ])("%s: %s", (_, facts, expected) => {
    expect(iosInstallCase(facts)).toBe(expected);
  });

  it("names the platform by the user agent", () => {
    expect([IPAD_AS_MAC, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Mozilla/5.0 (X11; Linux x86_64)"].map(platformOf)).toEqual(["MacOS", "Windows", "Linux"]);
  });
});

describe("downloads of the latest version", () => {
  it("builds the four links from the manifest's version without its v", async () => {
    const answer = (body: unknown) => vi.fn(async () => new Response(JSON.stringify(body), { status: 200 })) as unknown as typeof fetch;
    const version = await fetchLatestVersion(answer({ version: "v1.4.2" }));
    expect(version).toBe("1.4.2");
    expect(downloadTargets(version).map((target) => target.href)).toEqual([
      `${DOWNLOAD_URL}/v1.4.2/Kelvora_1.4.2_x64_en-US.msi`,
      `${DOWNLOAD_URL}/v1.4.2/Kelvora_1.4.2_aarch64.dmg`,
      `${DOWNLOAD_URL}/v1.4.2/Kelvora_1.4.2_amd64.AppImage`,
      `${DOWNLOAD_URL}/v1.4.2/Kelvora-Android.apk`,
    ]);
  });

  it.each([
    ["a refused address", (async () => Promise.reject(new TypeError("Failed to fetch"))) as unknown as typeof fetch],
    ["an error status", (async () => new Response("", { status: 404 })) as unknown as typeof fetch],
    ["a manifest without a version", (async () => new Response("{}", { status: 200 })) as unknown as typeof fetch],
  ])("falls back to the program's own version on %s, with a warning", async (_, fetcher) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await fetchLatestVersion(fetcher)).toBe(APP_VERSION);
    expect(warn).toHaveBeenCalledOnce();
    warn.mockRestore();
  });
});
