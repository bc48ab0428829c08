// @vitest-environment jsdom
import { act, cleanup, render, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

/** A stand-in for the platform's service worker container. */
function stubServiceWorkers() {
  const container = Object.assign(new EventTarget(), {
    controller: null,
    register: vi.fn(async () => ({ update: vi.fn(async () => {}) })),
  });
  Object.defineProperty(navigator, "serviceWorker", { value: container, configurable: true });
  return container;
}

async function mountRegistrar() {
  vi.resetModules();
  const { PwaRegistrar } = await import("./pwa-registrar");
  render(<PwaRegistrar />);
}

afterEach(() => {
  cleanup();
  vi.unstubAllEnvs();
  delete (window as { __KELVORA_HOST__?: unknown }).__KELVORA_HOST__;
});

describe("PwaRegistrar", () => {
  it("registers the worker in a shipped browser build", async () => {
    const container = stubServiceWorkers();
    await mountRegistrar();
    await vi.waitFor(() => expect(container.register).toHaveBeenCalledWith("/sw.js"));
  });

  it.each([
    ["a development build", () => vi.stubEnv("NODE_ENV", "development")],
    ["the desktop host", () => Object.assign(window, { __KELVORA_HOST__: { os: "linux", windowLabel: "main" } })],
  ])("registers nothing in %s", async (_where, arrange) => {
    const container = stubServiceWorkers();
    arrange();
    await mountRegistrar();
    await act(async () => window.dispatchEvent(new Event("load")));
    expect(container.register).not.toHaveBeenCalled();
  });
});

describe("useInstallPrompt", () => {
  it("holds the browser's offer until it is used, and counts an accepted one as installed", async () => {
    vi.resetModules();
    const { useInstallPrompt } = await import("./use-install-prompt");
    const { result } = renderHook(() => useInstallPrompt());
    expect(result.current.canInstall).toBe(false);

    const offer = Object.assign(new Event("beforeinstallprompt", { cancelable: true }), {
      prompt: vi.fn(async () => {}),
      userChoice: Promise.resolve({ outcome: "accepted" as const }),
    });
    act(() => void window.dispatchEvent(offer));
    expect(offer.defaultPrevented).toBe(true);
    expect(result.current.canInstall).toBe(true);

    await act(() => result.current.promptInstall());
    expect(offer.prompt).toHaveBeenCalledOnce();
    expect(result.current.canInstall).toBe(false);
  });
});
