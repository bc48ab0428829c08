"use client";

/** The catalog's cached queries and the mutations whose screens refresh lists straight after. */
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { getCategoryList } from "./categories";
import { getProductList, getProductsWithDetails } from "./product-reads";
import { quickEditProduct, type QuickEditProduct } from "./product-writes";
import { getServices } from "./services";

export function useCategoryList() {
  return useQuery({ ...queryKeys.categories.list(), queryFn: getCategoryList });
}

/** Every live service of the store, inactive ones included: the Services tab's list. */
export function useStoreServices(storeId: string | null) {
  return useQuery({ ...queryKeys.services.list(), queryFn: () => getServices({ storeId, activeOnly: false }) });
}

/** The catalog's inline edits: price, reorder level or category by name; the category list refreshes after. */
export function useQuickEditProductMutation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (edit: QuickEditProduct) => quickEditProduct(edit),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.categories.list().queryKey }),
  });
}

/** The product picker's own source when its caller hands it no list. */
export function useProductList(enabled = true) {
  return useQuery({ ...queryKeys.products.list(), queryFn: getProductList, enabled });
}

/** Every catalog row of the store with its stock figures: the inventory catalog's list. */
export function useProductsWithDetails() {
  return useQuery({ ...queryKeys.products.withDetails(), queryFn: getProductsWithDetails });
}
