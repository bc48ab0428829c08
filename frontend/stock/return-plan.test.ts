import { describe, expect, it } from "vitest";
import { planDisposition, unitsTakenBack } from "./return-plan";

const rows = [
  { stock_batch_id: "A", quantity: 3 },
  { stock_batch_id: "B", quantity: 2 },
];

describe("planDisposition", () => {
  it.each([
    {
      name: "restocks the earliest batches first and discards against what is left",
      taken: [],
      ret: 4,
      discard: 1,
      plan: { restocks: [{ batchId: "A", units: 3 }], discards: [{ batchId: "B", units: 1 }], restockLeft: 0, discardLeft: 0 },
    },
    {
      name: "skips a batch that earlier returns emptied",
      taken: [["A", 3]],
      ret: 2,
      discard: 0,
      plan: { restocks: [{ batchId: "B", units: 2 }], discards: [], restockLeft: 0, discardLeft: 0 },
    },
    {
      name: "caps the discard at the returned units",
      taken: [],
      ret: 2,
      discard: 5,
      plan: { restocks: [], discards: [{ batchId: "A", units: 2 }], restockLeft: 0, discardLeft: 0 },
    },
    {
      name: "leaves over what the line's batches cannot take back",
      taken: [["A", 3], ["B", 1]],
      ret: 3,
      discard: 1,
      plan: { restocks: [{ batchId: "B", units: 1 }], discards: [], restockLeft: 1, discardLeft: 1 },
    },
    {
      name: "does nothing for a return of no units",
      taken: [],
      ret: 0,
      discard: 0,
      plan: { restocks: [], discards: [], restockLeft: 0, discardLeft: 0 },
    },
  ])("$name", ({ taken, ret, discard, plan }) => {
    expect(planDisposition(rows, new Map(taken as [string, number][]), ret, discard)).toEqual(plan);
  });
});

describe("unitsTakenBack", () => {
  it("places an earlier discard on the batch its units came from", () => {
    // First return: 2 restocked into A, then 2 discarded (1 left in A, then 1 from B).
    const taken = unitsTakenBack(rows, [{ restocked: new Map([["A", 2]]), discarded: 2 }]);
    expect(Object.fromEntries(taken)).toEqual({ A: 3, B: 1 });
    // So a second return of the last unit restocks B, never A beyond its 3.
    expect(planDisposition(rows, taken, 1, 0).restocks).toEqual([{ batchId: "B", units: 1 }]);
  });

  it("adds up several earlier returns in order", () => {
    const taken = unitsTakenBack(rows, [
      { restocked: new Map(), discarded: 1 },
      { restocked: new Map([["A", 2]]), discarded: 0 },
    ]);
    expect(Object.fromEntries(taken)).toEqual({ A: 3 });
  });
});
