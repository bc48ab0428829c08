import { describe, expect, it } from "vitest";
import type { PaymentSplit } from "@/foundation/money";
import { validatePaymentInput, type CheckoutPaymentMethod } from "./payment-validation";

interface Input {
  method?: CheckoutPaymentMethod | "";
  notesRequired?: boolean;
  note?: string;
  tendered?: string;
  total?: number;
  splits?: PaymentSplit[];
  accountsRequired?: boolean;
  account?: string | null;
  reseller?: boolean;
  markup?: "reseller" | "store" | null;
  customer?: boolean;
}

const validate = (input: Input) =>
  validatePaymentInput(
    input.method ?? "cash",
    input.notesRequired ?? false,
    input.note ?? "",
    input.tendered ?? "",
    input.total ?? 1000,
    input.splits ?? [],
    input.accountsRequired ?? false,
    input.account ?? null,
    input.reseller ?? false,
    input.markup ?? null,
    input.customer ?? true,
  );

const CREDIT_400 = "The credit portion cannot exceed the 400.00 still unpaid on this sale";

describe("validatePaymentInput", () => {
  it.each<[string, Input, string | null]>([
    ["no method", { method: "" }, "Please select a payment method"],
    ["credit without a customer", { method: "credit", customer: false }, "Please select a customer for credit sales"],
    [
      "mixed with credit and no customer",
      { method: "mixed", customer: false, splits: [{ method: "cash", amount: 600 }, { method: "credit", amount: 400 }] },
      "Please select a customer for credit sales",
    ],
    ["a blank note when notes are required", { notesRequired: true, note: "  ", tendered: "1000" }, "Please add a note for this sale"],
    ["reseller without markup type", { reseller: true, tendered: "1000" }, "Please choose whether this is for a reseller agent or a store markup"],
    ["cash below the total", { tendered: "900", total: 967.5 }, "Insufficient payment amount"],
    ["cash 0 on a total of 0", { tendered: "0", total: 0 }, "Insufficient payment amount"],
    ["cash not a number", { tendered: "12abc", total: 10 }, "Insufficient payment amount"],
    ["cash nothing typed", { tendered: "" }, "Insufficient payment amount"],
    ["a negative split", { method: "mixed", splits: [{ method: "cash", amount: 1100 }, { method: "card", amount: -100 }] }, "Payment splits cannot have a negative amount"],
    ["splits short of the total", { method: "mixed", splits: [{ method: "cash", amount: 600 }, { method: "credit", amount: 300 }] }, "Mixed payment splits do not cover the total amount"],
    ["credit above what is unpaid", { method: "mixed", splits: [{ method: "cash", amount: 600 }, { method: "credit", amount: 500 }] }, CREDIT_400],
    [
      "a card split without an account",
      { method: "mixed", accountsRequired: true, splits: [{ method: "cash", amount: 500 }, { method: "card", amount: 500 }] },
      "Please select a destination account for all Card/Transfer splits",
    ],
    ["card without an account", { method: "card", accountsRequired: true }, "Please select a destination account for this card"],
    ["transfer without an account", { method: "transfer", accountsRequired: true }, "Please select a destination account for this transfer"],
    // Accepted inputs.
    ["cash covering the total", { tendered: "1000", total: 967.5 }, null],
    ["card with an account", { method: "card", accountsRequired: true, account: "acc-1" }, null],
    ["card when accounts are optional", { method: "card" }, null],
    ["credit with a customer", { method: "credit" }, null],
    ["splits a cent short", { method: "mixed", splits: [{ method: "cash", amount: 499.99 }, { method: "transfer", amount: 500 }] }, null],
    [
      "two credit splits within what is unpaid",
      { method: "mixed", splits: [{ method: "cash", amount: 500 }, { method: "credit", amount: 250 }, { method: "credit", amount: 250 }] },
      null,
    ],
    ["mixed with no credit and no customer", { method: "mixed", customer: false, splits: [{ method: "cash", amount: 1000 }] }, null],
  ])("%s", (_, input, expected) => {
    expect(validate(input)).toBe(expected);
  });

  it("reports the checks in their order: the note before the reseller choice before the cash", () => {
    expect(validate({ notesRequired: true, reseller: true, tendered: "1" })).toBe("Please add a note for this sale");
    expect(validate({ reseller: true, tendered: "1" })).toBe("Please choose whether this is for a reseller agent or a store markup");
  });
});
