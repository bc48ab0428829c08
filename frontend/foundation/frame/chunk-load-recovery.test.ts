// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isChunkLoadError, shouldReloadForChunkError } from "./chunk-load-recovery";

vi.mock("./navigation", () => ({ reloadDocument: vi.fn(), navigateWithFullReload: vi.fn() }));
vi.mock("./crash-reporting", () => ({ reportFatalError: vi.fn() }));

const { reloadDocument } = await import("./navigation");
const { reportFatalError } = await import("./crash-reporting");
const { handleWindowError } = await import("./global-error-listener");

describe("isChunkLoadError", () => {
  it.each([
    ["Loading chunk 123 failed.", true],
    ["Loading CSS chunk app_layout-4.a failed", true],
    ["loading chunk vendors-main FAILED", true],
    ["Failed to fetch dynamically imported module: /_next/static/chunks/x.js", true],
    ["Importing a module script failed.", true],
    ["error loading dynamically imported module", true],
    ["Unexpected token '<'", true],
    ["Unexpected token '<', \"<!DOCTYPE \"... is not valid JSON", false],
    ["Loading chunk  failed", false],
    ["Cannot read properties of undefined", false],
  ])("%s -> %s", (message, expected) => {
    expect(isChunkLoadError(new Error(message))).toBe(expected);
  });

  it("reads plain texts and message objects, and gives false for nothing", () => {
    expect(isChunkLoadError("Importing a module script failed.")).toBe(true);
    expect(isChunkLoadError({ message: "Loading chunk 7 failed" })).toBe(true);
    expect(isChunkLoadError(null)).toBe(false);
    expect(isChunkLoadError(undefined)).toBe(false);
  });
});

describe("shouldReloadForChunkError", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.restoreAllMocks());

  it("allows one reload per build stamp", () => {
    expect(shouldReloadForChunkError("abc12345")).toBe(true);
    expect(localStorage.getItem("chunk-error-reload-attempted:abc12345")).toMatch(/^\d{4}-\d\d-\d\dT/);
    expect(shouldReloadForChunkError("abc12345")).toBe(false);
    expect(shouldReloadForChunkError("def67890")).toBe(true);
  });

  it("allows the reload when storage cannot be used", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("denied");
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(shouldReloadForChunkError("abc12345")).toBe(true);
    expect(shouldReloadForChunkError("abc12345")).toBe(true);
  });
});

describe("window-level errors", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.mocked(reloadDocument).mockClear();
    vi.mocked(reportFatalError).mockClear();
  });

  it("reloads once for a failed script load, then reports the second as fatal", () => {
    const error = new Error("Loading chunk 42 failed");
    handleWindowError(error, "window.error");
    expect(reloadDocument).toHaveBeenCalledTimes(1);
    expect(reportFatalError).not.toHaveBeenCalled();

    handleWindowError(error, "window.error");
    expect(reloadDocument).toHaveBeenCalledTimes(1);
    expect(reportFatalError).toHaveBeenCalledWith(error, { source: "window.error" });
  });

  it("never reports resize-observer loop warnings", () => {
    handleWindowError("ResizeObserver loop completed with undelivered notifications.", "window.error");
    handleWindowError(new Error("resizeobserver loop limit exceeded"), "unhandledrejection");
    expect(reportFatalError).not.toHaveBeenCalled();
    expect(reloadDocument).not.toHaveBeenCalled();
  });

  it("reports other errors and rejections as fatal", () => {
    handleWindowError("boom", "unhandledrejection");
    expect(reportFatalError).toHaveBeenCalledWith("boom", { source: "unhandledrejection" });
  });
});
