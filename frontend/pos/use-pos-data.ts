"use client";

/**
 * The checkout screen's cached reads: the products it sells, the store's active services, the
 * loyalty rewards and a customer's points ledger. Each refreshes itself when a write announces one
 * of the tables it reads.
 */
import { useQuery } from "@tanstack/react-query";
import { getProductsWithStock, getServices } from "@/catalog";
import { getCustomerLoyaltyLedger, getLoyaltyRedemptionOptions } from "@/customers";
import { queryKeys } from "@/foundation/query/query-keys";
import { useStore } from "@/identity";
import type { CartProduct, CartService } from "./cart-types";

const NO_PRODUCTS: CartProduct[] = [];
const NO_SERVICES: CartService[] = [];

export function usePosProducts() {
  const result = useQuery({ ...queryKeys.pos.products(), queryFn: getProductsWithStock });
  return { ...result, products: (result.data as CartProduct[] | undefined) ?? NO_PRODUCTS };
}

/** The active store's active services (and the shared ones), by name. */
export function usePosServices() {
  const { activeStoreId } = useStore();
  const result = useQuery({
    ...queryKeys.services.all(),
    queryFn: async (): Promise<CartService[]> =>
      (await getServices({ storeId: activeStoreId })).map((service) => ({
        id: service.id,
        name: service.name,
        category: service.category,
        code: service.code,
        price: Number(service.price) || 0,
      })),
  });
  return { ...result, services: result.data ?? NO_SERVICES };
}

/** The store's active rewards that take something off the sale. */
export function useRedeemableRewards(enabled: boolean) {
  const result = useQuery({ ...queryKeys.loyalty.redemptionOptions(), queryFn: getLoyaltyRedemptionOptions, enabled });
  return (result.data ?? []).filter((option) => Number(option.is_active) === 1 && option.discount_value > 0);
}

export function useCustomerLoyaltyLedger(customerId: string | null) {
  return useQuery({
    ...queryKeys.loyalty.customerLedger(customerId ?? ""),
    queryFn: () => getCustomerLoyaltyLedger(customerId ?? ""),
    enabled: customerId !== null,
  });
}
