import { describe, expect, it } from "vitest";
import { allocateLine } from "./allocation";

describe("allocateLine", () => {
  it.each([
    {
      name: "splits over batches in the given order",
      units: 5,
      candidates: [{ id: "A", quantity: 3 }, { id: "B", quantity: 10 }],
      remainder: null,
      takes: [{ batchId: "A", taken: 3, oversold: 0 }, { batchId: "B", taken: 2, oversold: 0 }],
    },
    {
      name: "stops once the line is covered",
      units: 2,
      candidates: [{ id: "A", quantity: 3 }, { id: "B", quantity: 10 }],
      remainder: null,
      takes: [{ batchId: "A", taken: 2, oversold: 0 }],
    },
    {
      name: "puts the shortfall on the remainder batch, the same one included",
      units: 5,
      candidates: [{ id: "A", quantity: 3 }],
      remainder: { id: "A", quantity: 3 },
      takes: [{ batchId: "A", taken: 5, oversold: 2 }],
    },
    {
      name: "oversells a different remainder batch from its stored quantity",
      units: 5,
      candidates: [{ id: "A", quantity: 3 }],
      remainder: { id: "B", quantity: 0 },
      takes: [{ batchId: "A", taken: 3, oversold: 0 }, { batchId: "B", taken: 2, oversold: 2 }],
    },
    {
      name: "lets an empty candidate absorb the whole line",
      units: 4,
      candidates: [{ id: "E", quantity: 0 }],
      remainder: { id: "E", quantity: 0 },
      takes: [{ batchId: "E", taken: 4, oversold: 4 }],
    },
    {
      name: "counts a stored deficit as nothing available",
      units: 4,
      candidates: [{ id: "N", quantity: -3 }],
      remainder: null,
      takes: [{ batchId: "N", taken: 4, oversold: 4 }],
    },
  ])("$name", ({ units, candidates, remainder, takes }) => {
    const allocation = allocateLine(units, candidates, remainder);
    expect(allocation.takes).toEqual(takes);
    expect(allocation.anyOversold).toBe(takes.some((take) => take.oversold > 0));
  });
});
