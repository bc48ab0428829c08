// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { API_BASE_URL } from "../foundation/build/constants";
import { getBaseURL, resetCloudAddressMemory, setBaseURL } from "./cloud-address";

beforeEach(() => {
  localStorage.clear();
  resetCloudAddressMemory();
});
afterEach(() => vi.restoreAllMocks());

describe("the API address override", () => {
  it.each([
    ["https://api.example/api/v1", "https://api.example/api/v1"],
    ["http://127.0.0.5:9/api/v1/", "http://127.0.0.5:9/api/v1"],
    ["http://[::1]:9/api/v1", "http://[::1]:9/api/v1"],
    ["http://localhost:8787/api/v1", "http://localhost:8787/api/v1"],
  ])("%s is used", (override, expected) => {
    localStorage.setItem("kelvo_api_url", override);
    expect(getBaseURL()).toBe(expected);
    resetCloudAddressMemory();
    localStorage.clear();
    setBaseURL(override);
    expect(getBaseURL()).toBe(expected);
    expect(localStorage.getItem("kelvo_api_url")).toBe(override);
  });

  it.each(["http://10.0.2.2:8/api/v1", "http://evil.example/api/v1", "http://127.0.0.1.evil.example/api/v1", "ftp://127.0.0.1/api/v1", "https://user:pw@api.example/api/v1", "not a url"])(
    "%s is ignored with one warning, and refused by setBaseURL",
    (override) => {
      const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
      localStorage.setItem("kelvo_api_url", override);
      expect(getBaseURL()).toBe(API_BASE_URL);
      expect(getBaseURL()).toBe(API_BASE_URL);
      expect(warn).toHaveBeenCalledTimes(1);
      expect(() => setBaseURL(override)).toThrow();
      expect(getBaseURL()).toBe(API_BASE_URL);
    },
  );

  it("an empty value removes the override", () => {
    setBaseURL("https://api.example/api/v1");
    setBaseURL("");
    expect(localStorage.getItem("kelvo_api_url")).toBeNull();
    expect(getBaseURL()).toBe(API_BASE_URL);
  });
});
