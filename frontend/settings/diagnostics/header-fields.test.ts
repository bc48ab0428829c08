import { describe, expect, it } from "vitest";
import { ageText, windowAgeText } from "./header-fields";

const NOW = Date.parse("2026-03-05T12:00:00.000Z");
const ago = (ms: number) => new Date(NOW - ms).toISOString();
const MIN = 60_000;
const HOUR = 60 * MIN;

describe("age texts", () => {
  it.each([
    [null, "unknown", "never"],
    ["yesterday-ish", "unknown", "unknown"],
    [ago(59_999), "just now", "under an hour ago"],
    [ago(59 * MIN + 59_000), "59m ago", "under an hour ago"],
    [ago(HOUR), "1h ago", "1h ago"],
    [ago(48 * HOUR - 1), "47h ago", "47h ago"],
    [ago(48 * HOUR), "2d ago", "2d ago"],
  ])("%s reads %j for a point and %j for a window", (at, point, window) => {
    expect(ageText(at, NOW)).toBe(point);
    expect(windowAgeText(at, NOW)).toBe(window);
  });
});
