import { describe, expect, it } from "vitest";
import { matchesOrderFilter, orderStatusLabel, orderTimeline, purchaseOrderPdfFileName, type OrderFilter } from "./order-view";

describe("the order list's reading of an order", () => {
  it.each<[string, number | null, OrderFilter[]]>([
    ["pending", null, ["all", "drafts"]],
    ["draft", null, ["all"]],
    ["sent", 1, ["all", "sent"]],
    ["partially_received", 1, ["all", "partial", "missing_expiry"]],
    ["received", null, ["all", "received"]],
    ["received", 1, ["all", "received", "missing_expiry"]],
  ])("lists a %s order (missing expiry %s) under %j", (status, missing, chips) => {
    const all: OrderFilter[] = ["all", "drafts", "sent", "partial", "received", "missing_expiry"];
    expect(all.filter((chip) => matchesOrderFilter({ status, has_missing_expiry: missing }, chip))).toEqual(chips);
  });

  it("names statuses as the badges do, a legacy draft as a draft and anything else as stored", () => {
    expect(["pending", "draft", "sent", "partially_received", "received", "cancelled"].map(orderStatusLabel)).toEqual([
      "Draft",
      "Draft",
      "Sent",
      "Partially Received",
      "Received",
      "cancelled",
    ]);
  });

  it("shows no sent step for an immediate purchase and the partial step once part was received", () => {
    const steps = (status: string, type: string) => orderTimeline({ status, type }).map((step) => `${step.label}${step.reached ? "+" : ""}`);
    expect(steps("pending", "immediate")).toEqual(["Draft+", "Received"]);
    expect(steps("pending", "standard")).toEqual(["Draft+", "Sent", "Received"]);
    expect(steps("partially_received", "standard")).toEqual(["Draft+", "Sent+", "Partially Received+"]);
    expect(steps("received", "immediate")).toEqual(["Draft+", "Received+"]);
  });

  it("saves the PDF under the order number with nothing that could leave the download folder", () => {
    expect(purchaseOrderPdfFileName("PO-A1B2C3D4")).toBe("PO-A1B2C3D4.pdf");
    expect(purchaseOrderPdfFileName("../../etc/PO 7")).toBe("etcPO7.pdf");
    expect(purchaseOrderPdfFileName("/..")).toBe("purchase-order.pdf");
  });
});
