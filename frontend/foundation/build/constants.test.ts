import { afterEach, describe, expect, it, vi } from "vitest";

async function loadConstants() {
  vi.resetModules();
  return import("./constants");
}

describe("build constants", () => {
  afterEach(() => vi.unstubAllEnvs());

  it("cut the build stamp to 8 characters and say local without one", async () => {
    vi.stubEnv("NEXT_PUBLIC_KELVORA_BUILD_SHA", "0123456789abcdef0123");
    expect((await loadConstants()).BUILD_SHA).toBe("01234567");
    vi.stubEnv("NEXT_PUBLIC_KELVORA_BUILD_SHA", "");
    expect((await loadConstants()).BUILD_SHA).toBe("local");
  });

  it("derive the dependent addresses from the build settings", async () => {
    vi.stubEnv("NEXT_PUBLIC_KELVORA_WEB_APP_URL", "https://shop.example.org/");
    vi.stubEnv("NEXT_PUBLIC_KELVORA_DOWNLOAD_URL", "https://dl.example.org");
    const constants = await loadConstants();
    expect(constants.GUIDES_URL).toBe("https://shop.example.org/guides");
    expect(constants.STOREFRONT_BASE_URL).toBe("shop.example.org/store");
    expect(constants.UPDATER_JSON_URL).toBe("https://dl.example.org/updater.json");
  });
});
