// @vitest-environment jsdom
// When the first-run tour offers itself: not once finished or skipped, not while snoozed.
import { beforeEach, describe, expect, it } from "vitest";
import { isTourEligible, snoozeTour, TOUR_COMPLETED_KEY, TOUR_SNOOZED_UNTIL_KEY } from "./tour-eligibility";

const NOW = 1_770_000_000_000;

describe("the first-run tour", () => {
  beforeEach(() => localStorage.clear());

  it.each([
    ["on a new device", {}, true],
    ["once done, whatever was stored", { [TOUR_COMPLETED_KEY]: "no" }, false],
    ["while snoozed", { [TOUR_SNOOZED_UNTIL_KEY]: String(NOW + 1) }, false],
    ["after the snooze", { [TOUR_SNOOZED_UNTIL_KEY]: String(NOW - 1) }, true],
    ["with a snooze that is not a number", { [TOUR_SNOOZED_UNTIL_KEY]: "tomorrow" }, true],
  ])("offers itself %s: %s", (_name, stored, eligible) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    expect(isTourEligible(NOW)).toBe(eligible);
  });

  it("snoozes for one day", () => {
    snoozeTour(NOW);
    expect(localStorage.getItem(TOUR_SNOOZED_UNTIL_KEY)).toBe(String(NOW + 86_400_000));
    expect(isTourEligible(NOW + 86_399_999)).toBe(false);
    expect(isTourEligible(NOW + 86_400_001)).toBe(true);
  });
});
