"use client";

/** What the payment dialog reads from the store: its enabled methods and its destination accounts. */
import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { queryKeys } from "@/foundation/query/query-keys";
import { useStore } from "@/identity";
import { getPaymentAccounts, parseEnabledPaymentMethods, type PaymentAccount } from "./payment-methods";

const NO_ACCOUNTS: PaymentAccount[] = [];

export function usePaymentAccounts(storeId: string | null): PaymentAccount[] {
  const { data } = useQuery({ ...queryKeys.paymentAccounts.all(storeId), queryFn: () => getPaymentAccounts(storeId) });
  return data ?? NO_ACCOUNTS;
}

export function useEnabledPaymentMethods(): string[] {
  const { storeProfile } = useStore();
  const stored = storeProfile?.enabled_payment_methods;
  return useMemo(() => parseEnabledPaymentMethods(typeof stored === "string" ? stored : null), [stored]);
}
