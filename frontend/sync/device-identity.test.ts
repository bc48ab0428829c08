// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { getDeviceId, getDeviceLabel } from "./device-identity";

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__KELVORA_HOST__;
});

const agent = (text: string) => vi.spyOn(navigator, "userAgent", "get").mockReturnValue(text);

describe("device label", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36 Edg/120.0", "Edge on Windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 Chrome/120.0 Safari/537.36 OPR/105.0", "Opera on Linux"],
    ["Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 Chrome/120.0 Mobile Safari/537.36", "Chrome on Android"],
    ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 Version/17.0 Mobile/15E148 Safari/604.1", "Safari on iOS"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14.0; rv:121.0) Gecko/20100101 Firefox/121.0", "Firefox on macOS"],
    ["SomethingElse/1.0", "a browser on an unknown OS"],
  ])("%s reads %s", (userAgent, label) => {
    agent(userAgent);
    expect(getDeviceLabel()).toBe(label);
  });

  it("reads Desktop App (Linux) under the desktop host", () => {
    agent("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15");
    window.__KELVORA_HOST__ = { os: "linux", windowLabel: "main" };
    expect(getDeviceLabel()).toBe("Desktop App (Linux)");
  });
});

it("creates the device id once and keeps it", () => {
  localStorage.clear();
  const id = getDeviceId();
  expect(id).toMatch(/^KLV-[0-9A-Z]{1,9}$/);
  expect(getDeviceId()).toBe(id);
  expect(localStorage.getItem("kelvo_device_id")).toBe(id);
});
