import { describe, expect, it } from "vitest";
import { normaliseRelinkCode } from "./cloud-link-dialog";
import { relinkExpiryText } from "./relink-code-button";
import { sessionDisplayName } from "./session-names";

describe("session names", () => {
  it.each([
    [{ name: "Front counter", user_agent: "Mozilla/5.0 (Windows NT 10.0) Chrome/120" }, "Front counter"],
    [{ name: "web", user_agent: "" }, "Web Browser"],
    [{ name: "WEB", user_agent: null }, "Web Browser"],
    [{ name: "auth_token", user_agent: null }, "Unknown Device"],
    [{ name: "", user_agent: "Mozilla/5.0 (Windows NT 10.0; Win64) AppleWebKit Chrome/120 Safari/537 Edg/120" }, "Edge on Windows 10/11"],
    [{ name: "unknown", user_agent: "Mozilla/5.0 (Windows NT 6.1) Firefox/115" }, "Firefox on Windows"],
    [{ name: null, user_agent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Safari/604" }, "Safari on iOS"],
    [{ name: null, user_agent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) Safari/605" }, "Safari on macOS"],
    [{ name: null, user_agent: "Mozilla/5.0 (Linux; Android 14) Chrome/120 Mobile Safari/537" }, "Chrome on Android"],
    [{ name: null, user_agent: "curl/8.0" }, "Unknown Browser on Unknown OS"],
  ])("%j reads %s", (session, name) => {
    expect(sessionDisplayName(session)).toBe(name);
  });
});

describe("re-link codes", () => {
  it.each([
    ["ab cd 23 45", "ABCD2345"],
    ["\tabcd\n2345 ", "ABCD2345"],
    ["abc", "ABC"],
  ])("%j is sent as %s", (typed, code) => {
    expect(normaliseRelinkCode(typed)).toBe(code);
  });

  it.each([
    [0, "Expires in 15:00 (at 02/03/2026 10:15)"],
    [1, "Expires in 15:00 (at 02/03/2026 10:15)"],
    [1_000, "Expires in 14:59 (at 02/03/2026 10:15)"],
    [899_001, "Expires in 0:01 (at 02/03/2026 10:15)"],
    [900_000, null],
    [960_000, null],
  ])("%i ms after 10:00 the line reads %s", (elapsed, text) => {
    const issued = new Date(2026, 2, 2, 10, 0, 0).getTime();
    expect(relinkExpiryText(new Date(issued + 900_000).toISOString(), issued + elapsed)).toBe(text);
  });
});
