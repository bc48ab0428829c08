import { describe, expect, it } from "vitest";
import { changeDiscard, changeQuantity, changeReason, initialChoice, tickLine, type LineChoice } from "./return-selection";

const ticked = (fields: Partial<LineChoice> = {}): LineChoice => ({ selected: true, quantity: 3, discard: 0, reason: "Damaged / Broken", ...fields });

describe("choosing what to return", () => {
  it("starts unticked at what is left, and ticks at the shown quantity with nothing discarded", () => {
    expect(initialChoice(4)).toEqual({ selected: false, quantity: 4, discard: 0, reason: "Damaged / Broken" });
    expect(tickLine({ ...initialChoice(4), quantity: 2, discard: 1 }, 4, true)).toEqual(ticked({ quantity: 2 }));
    expect(tickLine(initialChoice(0), 0, true).selected).toBe(false);
  });

  it.each([
    { name: "a quantity within what is left", value: 2, remaining: 4, expected: { quantity: 2, discard: 2 } },
    { name: "above what is left", value: 9, remaining: 4, expected: { quantity: 4, discard: 3 } },
    { name: "below 1", value: 0, remaining: 4, expected: { quantity: 1, discard: 1 } },
    { name: "not a number", value: Number.NaN, remaining: 4, expected: { quantity: 1, discard: 1 } },
  ])("changes the quantity to $name, selecting the line and lowering its discards", ({ value, remaining, expected }) => {
    expect(changeQuantity({ ...ticked({ discard: 3 }), selected: false }, remaining, value)).toMatchObject({ selected: true, ...expected });
  });

  it.each([
    { value: 5, expected: 3 },
    { value: -1, expected: 0 },
    { value: Number.NaN, expected: 0 },
  ])("clamps a discard count of $value to $expected", ({ value, expected }) => {
    expect(changeDiscard({ ...ticked(), selected: false }, 4, value)).toMatchObject({ selected: true, discard: expected });
  });

  it("takes a discard reason only on a ticked line that discards something", () => {
    expect(changeReason(ticked({ discard: 1 }), "Defective").reason).toBe("Defective");
    expect(changeReason(ticked(), "Defective").reason).toBe("Damaged / Broken");
    expect(changeReason({ ...ticked({ discard: 1 }), selected: false }, "Defective").reason).toBe("Damaged / Broken");
  });
});
