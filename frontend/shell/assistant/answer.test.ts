// The assistant's answers from a real database: help with its link, a topic the user may not
// open, a product's stock, a cashier's own sales in place of the store's, periods, the fallback
// and a tie between two topics.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { update } from "@/data/writes";
import type { TestDatabase } from "@/data/testing/test-database";
import type { SessionUser } from "@/identity";
import { addProduct, closeShop, openShop, receiveBatch } from "@/stock/test-fixtures";
import { answerQuestion, type AnswerContext } from "./answer";
import { findPeriod, productNameOf } from "./question-text";

let db: TestDatabase;
beforeEach(async () => {
  db = await openShop("browser");
  const paracetamol = await addProduct("paracetamol");
  await update("products", paracetamol, { reorder_level: 10 });
  await receiveBatch(paracetamol, { units: 40, expiry: "2099-01-01" });
});
afterEach(() => closeShop(db));

const TODAY = new Date().toLocaleDateString("en-CA");
const user: SessionUser = { id: "cashier-1", first_name: "Ada", last_name: "Obi", username: "ada", role: "sales_staff", store_id: "store-1" } as SessionUser;
const context = (permissions: string[]): AnswerContext => ({
  user,
  permissionGroup: { id: "g", userId: user.id, permissions },
  currencyCode: "NGN",
  expiryWarningDays: 90,
  showName: (name) => name.toUpperCase(),
  now: TODAY,
});
const CASHIER = ["process_sales", "view_stock_quantities"];

describe("the assistant's answers", () => {
  it.each([
    [
      "how do i make a sale",
      CASHIER,
      { kind: "help", text: "Make a sale: Open POS → Search or scan the product → Add it to the cart → Tap Charge and choose a payment method", actions: [{ label: "Make a sale", href: "/pos" }] },
    ],
    ["add a cashier", CASHIER, { kind: "denied", text: "Add a staff member is available, but you'll need permission from your store owner to access it." }],
    ["How many paracetamol do we have?", CASHIER, { kind: "answer", text: "PARACETAMOL: 40 in stock (reorder level: 10)" }],
    ["is there any paracetamol", ["process_sales"], { kind: "answer", text: "PARACETAMOL: in stock" }],
    ["total sales yesterday", CASHIER, { kind: "answer", text: expect.stringMatching(/^You've made 0 sale\(s\) today, totalling ₦0\. \(Note: you can only see your own sales, so this is today's, not \d{4}-\d{2}-\d{2}\.\)$/) }],
    ["sales from 01/02/2026 to 03/02/2026", ["view_reports"], { kind: "answer", text: expect.stringMatching(/^01\/02\/2026: 0 sale\(s\) totalling .*\. \(You asked about a range up to 03\/02\/2026; this is just 01\/02\/2026 — ask about one date at a time for now\.\)$/) }],
    ["profit this month", ["view_financial_reports"], { kind: "answer", text: expect.stringMatching(/^\d{2}\/\d{2}\/\d{4} to \d{2}\/\d{2}\/\d{4}: revenue ₦0, gross profit ₦0, net profit ₦0 \(margin 0\.0%\)\.$/) }],
    ["whats expiring", [], { kind: "answer", text: expect.stringMatching(/^0 product\(s\) low on stock, 0 expiring soon, 0 expired\.$/) }],
    ["adjust stock and print labels", ["adjust_stock_counts", "print_product_labels"], { kind: "fallback", text: "Did you mean: Adjust stock or Print barcode labels?" }],
  ])("%s", async (question, permissions, expected) => {
    expect(await answerQuestion(question, context(permissions))).toEqual(expected);
  });

  it("falls back with at most 5 suggestions, and the user's own for a question it does not catch", async () => {
    const { kind, text } = await answerQuestion("xyzzy", context(["process_sales", "view_reports", "view_financial_reports", "manage_products"]));
    expect(kind).toBe("fallback");
    const [first, ...lines] = text.split("\n");
    expect(first).toBe("I didn't catch that. Try one of these:");
    expect(lines).toEqual(["how do i make a sale", "how many paracetamol do we have", "what's low on stock", "my sales today", "how many sales today"]);
    expect((await answerQuestion("my subscription expires", context([]))).kind).toBe("fallback");
  });

  it("refuses a signed-out user and a tool the user lacks", async () => {
    expect(await answerQuestion("how do i make a sale", { ...context(CASHIER), user: null })).toEqual({ kind: "denied", text: "You need to be signed in to do that." });
    expect(await answerQuestion("net profit this month", context(CASHIER))).toEqual({ kind: "denied", text: "You don't have permission to see that." });
  });
});

describe("reading the question", () => {
  it("captures product names but no words that name none, and a long question does not stall", () => {
    expect(productNameOf("paracetamol 500mg")).toBe("paracetamol 500mg");
    expect(productNameOf("items")).toBeNull();
    expect(productNameOf("the paracetamol")).toBeNull();
    const long = `how many ${"a-".repeat(5000)}! do we have`;
    const started = Date.now();
    void answerQuestion(long, context(CASHIER));
    expect(Date.now() - started).toBeLessThan(1000);
  });

  it.each([
    ["sales on 2026-02-30", null],
    ["from 2026-01-31 to today", { from: "2026-01-31", to: "2026-03-05", label: "2026-01-31 to today" }],
    ["last month", { from: "2026-02-01", to: "2026-02-28", label: "last month" }],
    ["this month", { from: "2026-03-01", to: "2026-03-31", label: "this month" }],
    ["on 05/01/2026", { from: "2026-01-05", to: "2026-01-05", label: "05/01/2026" }],
  ])("%s", (text, period) => {
    expect(findPeriod(text, "2026-03-05")).toEqual(period);
  });
});
