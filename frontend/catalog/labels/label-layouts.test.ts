import { describe, expect, it } from "vitest";
import {
  LABEL_LAYOUTS,
  clampWhole,
  labelCode,
  labelPriceText,
  labelSummary,
  layOutPages,
  singleLabelWarning,
  tooManyLabelsText,
} from "./label-layouts";

const { roll, a4 } = LABEL_LAYOUTS;
const UUID = "550e8400-e29b-41d4-a716-446655440000";

describe("label codes", () => {
  it("prints a 12-digit barcode that fits the roll label", () => {
    const code = labelCode({ id: UUID, barcode: "501234567890" }, roll);
    expect(code).toMatchObject({ code: "501234567890", usesId: false, fits: true, availableMm: 46 });
    expect(singleLabelWarning(code)).toBeNull();
  });

  it("prints the id without a barcode and warns with both widths", () => {
    const code = labelCode({ id: UUID, barcode: null }, roll);
    expect(code).toMatchObject({ code: UUID, usesId: true, fits: false });
    expect(singleLabelWarning(code)).toBe(
      "This product has no barcode, so the label uses its internal ID. That code needs about 99 mm of bars but the label has 46 mm, so it will be squeezed to fit and may not scan. Add a barcode to the product for a scannable label.",
    );
  });

  it("prints the id in place of a barcode the encoder refuses", () => {
    const code = labelCode({ id: UUID, barcode: "café€" }, a4);
    expect(code).toMatchObject({ code: UUID, barcodeRefused: true });
    expect(singleLabelWarning(code)).toMatch(/^This barcode contains characters a label can't encode/);
  });

  it("warns about a barcode too long for the label", () => {
    const code = labelCode({ id: UUID, barcode: "ABCDEFGHIJKLMNOPQRSTUVWX" }, roll);
    expect(code.fits).toBe(false);
    expect(singleLabelWarning(code)).toMatch(/^That code needs about \d+ mm of bars but the label has 46 mm.* Give the product a shorter barcode\.$/);
  });
});

describe("sheets", () => {
  it.each([
    [5, a4, 23, "5 labels on 2 A4 sheets"],
    [24, a4, 1, "24 labels on 1 A4 sheet"],
    [1, roll, 1, "1 label on 1 roll label"],
    [3, roll, 20, "3 labels on 3 roll labels"],
  ])("%i labels on %s from %i", (labels, layout, start, text) => {
    expect(labelSummary(labels, layout, start)).toBe(text);
  });

  it("leaves the peeled-off cells empty and cuts sheets of 24", () => {
    const pages = layOutPages(["a", "b", "c", "d", "e"], a4, 23);
    expect(pages.map((page) => page.filter((cell) => cell === null).length)).toEqual([22, 0]);
    expect(pages.map((page) => page.filter(Boolean))).toEqual([["a", "b"], ["c", "d", "e"]]);
    expect(layOutPages(["a", "b"], roll, 5)).toEqual([["a"], ["b"]]);
  });

  it.each([
    ["0", 1],
    ["999", 500],
    ["abc", 1],
    ["", 1],
    ["7.6", 8],
  ])("clamps the quantity %j to %i", (typed, value) => {
    expect(clampWhole(typed, 1, 500)).toBe(value);
  });

  it("words the job cap and the price", () => {
    expect(tooManyLabelsText(2160)).toBe("That is 2160 labels; the most one job can print is 2000. Narrow the product list or print fewer copies.");
    expect(labelPriceText(1500, null)).toBe(`NGN ${(1500).toLocaleString()}`);
    expect(labelPriceText(99.5, "GHS")).toBe(`GHS ${(99.5).toLocaleString()}`);
  });
});
