import { describe, expect, it } from "vitest";
import { pinChangeRefusal } from "./use-settings";

describe("PIN change", () => {
  it.each([
    ["", "5678", "5678", "All fields are required"],
    ["1234", "", "5678", "All fields are required"],
    ["1234", "5678", "", "All fields are required"],
    ["1234", "5678", "5679", "New PINs do not match"],
    ["1234", "5678", "5678", null],
  ])("current %j, new %j, confirmation %j: %j", (current, next, confirmation, refusal) => {
    expect(pinChangeRefusal(current, next, confirmation)).toBe(refusal);
  });
});
