import { describe, expect, it } from "vitest";
import { isStockLossReason } from "./constants";
import { movementChange, onHandFromLog, resolveQuantity } from "./ledger";

describe("movementChange", () => {
  it.each([
    [10, true, { delta: 10, inbound: 10 }],
    [-4, true, { delta: -4, inbound: 0 }],
    [10, false, { delta: -10, inbound: -10 }],
    [-4, false, { delta: 4, inbound: -0 }],
  ])("quantity %d added=%s gives %o", (quantity, added, expected) => {
    const change = movementChange(quantity, added);
    expect(change.delta).toBe(expected.delta);
    expect(change.inbound + 0).toBe(expected.inbound + 0);
  });
});

describe("onHandFromLog", () => {
  it.each([
    [[], 0],
    [[10, -3], 7],
    [[5, -8], 0],
  ])("%o gives %d", (log, expected) => expect(onHandFromLog(log)).toBe(expected));
});

describe("resolveQuantity", () => {
  // stored, log total and inbound after the change, the change's quantity and whether it was added
  it.each([
    { name: "complete history receiving +10", stored: 0, total: 10, inbound: 10, movement: 10, added: true, carveOut: false, quantity: 10 },
    { name: "incomplete history selling 2", stored: 5, total: -2, inbound: 0, movement: -2, added: true, carveOut: true, quantity: 3 },
    { name: "incomplete history receiving +10", stored: 5, total: 10, inbound: 10, movement: 10, added: true, carveOut: true, quantity: 15 },
    { name: "withdrawing the only inbound row", stored: 6, total: -4, inbound: 0, movement: 10, added: false, carveOut: false, quantity: 0 },
    { name: "a sale beyond the log floors at 0", stored: 3, total: -2, inbound: 3, movement: -5, added: true, carveOut: false, quantity: 0 },
    { name: "a pulled batch with no log and no change", stored: 4, total: 0, inbound: 0, movement: 0, added: true, carveOut: true, quantity: 4 },
  ])("$name", ({ stored, total, inbound, movement, added, carveOut, quantity }) => {
    expect(resolveQuantity(stored, total, inbound, movementChange(movement, added))).toEqual({ stored, carveOut, quantity });
  });
});

describe("isStockLossReason", () => {
  it.each([
    ["Damage", true],
    ["Loss — broken in transit", true],
    ["Damage — Customer return discarded: torn box", true],
    ["Damaged goods", false],
    ["Count correction", false],
    [null, false],
  ])("%s counts as loss: %s", (reason, expected) => expect(isStockLossReason(reason)).toBe(expected));
});
