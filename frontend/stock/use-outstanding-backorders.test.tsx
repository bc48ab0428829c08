// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, expect, it } from "vitest";
import type { TestDatabase } from "@/data/testing/test-database";
import { createQueryClient } from "@/foundation/query/query-client";
import { recordSaleItemStock, useOutstandingBackorders } from ".";
import { addProduct, closeShop, openSale, openShop } from "./test-fixtures";

let test: TestDatabase | undefined;
let productId: string;
afterEach(() => {
  cleanup();
  closeShop(test);
});

beforeEach(async () => {
  test = await openShop("browser");
  productId = await addProduct("Syringe");
  await openSale("S1");
  await recordSaleItemStock({ saleId: "S1", productId, quantity: 3, unitPrice: 50, costPrice: 20, subtotal: 150, recordShortfallAsOwed: true });
});

function withCache() {
  const client = createQueryClient();
  return ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
}

it("lists what is owed inside a query cache", async () => {
  const { result } = renderHook(() => useOutstandingBackorders([productId]), { wrapper: withCache() });
  await waitFor(() => expect(result.current).toEqual([{ productId, productName: "syringe", outstanding: 3 }]));
});

it("stays the one shared empty list outside a cache, when disabled, or for no ids", async () => {
  const outside = renderHook(() => useOutstandingBackorders());
  const disabled = renderHook(() => useOutstandingBackorders(null, { enabled: false }), { wrapper: withCache() });
  const noIds = renderHook(() => useOutstandingBackorders([]), { wrapper: withCache() });
  await new Promise((resolve) => setTimeout(resolve, 50));
  expect(outside.result.current).toEqual([]);
  expect(disabled.result.current).toBe(outside.result.current);
  expect(noIds.result.current).toBe(outside.result.current);
});
