"use client";

/** What the order editor offers and how it saves: the suppliers, the products with what they owe, and the order writes as mutations. */
import { useMutation, useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { saveProductForm } from "@/catalog/product-writes";
import type { RecordValues } from "@/data/writes";
import { queryKeys } from "@/foundation/query/query-keys";
import { useOutstandingBackorders } from "@/stock";
import type { PurchaseOrderLine } from "../line-arithmetic";
import { createPurchaseOrder, updatePurchaseOrder, type PaymentStatus } from "../purchase-orders";
import { getActiveProductsForPO, type ProductForPO } from "../purchase-order-reads";
import { createAndReceivePurchaseOrder } from "../receiving";
import { useActiveSuppliersForPO } from "../use-supplier-queries";

export type OfferedProduct = ProductForPO & { stock_owed: number };

export function useProcurementData() {
  const suppliers = useActiveSuppliersForPO();
  const products = useQuery({ ...queryKeys.procurement.productsForPO(), queryFn: getActiveProductsForPO });
  const owed = useOutstandingBackorders();
  const offered = useMemo<OfferedProduct[]>(() => {
    const owing = new Map(owed.map((entry) => [entry.productId, entry.outstanding]));
    return (products.data ?? []).map((product) => ({ ...product, stock_owed: owing.get(product.id) ?? 0 }));
  }, [products.data, owed]);
  return { suppliers, products, offered };
}

export function useCreateProductMutation() {
  return useMutation({ mutationFn: (payload: RecordValues) => saveProductForm(payload) });
}

export interface OrderSave {
  supplierId: string | null;
  notes: string | null;
  lines: PurchaseOrderLine[];
  paymentStatus: PaymentStatus;
  amountPaid: number;
  dueDate: string | null;
}

export function useCreatePurchaseOrderMutation() {
  return useMutation({
    mutationFn: ({ save, type }: { save: OrderSave; type: "standard" | "immediate" }) =>
      createPurchaseOrder(save.supplierId, save.notes, save.lines, save.paymentStatus, save.amountPaid, save.dueDate, type),
  });
}

export function useCreateAndReceivePurchaseOrderMutation() {
  return useMutation({
    mutationFn: (save: OrderSave) => createAndReceivePurchaseOrder(save.supplierId, save.notes, save.lines, save.paymentStatus, save.amountPaid, save.dueDate),
  });
}

export function useUpdatePurchaseOrderMutation() {
  return useMutation({
    mutationFn: ({ orderId, save }: { orderId: string; save: OrderSave }) =>
      updatePurchaseOrder(orderId, save.supplierId, save.notes, save.lines, save.paymentStatus, save.amountPaid, save.dueDate),
  });
}
