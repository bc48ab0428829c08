"use client";

/** The customer lists as cached queries, and the customer writes as mutations. */
import { useMutation, useQuery } from "@tanstack/react-query";
import { queryKeys } from "@/foundation/query/query-keys";
import { recordCustomerPayment } from "./credit-accounts";
import {
  createCustomer,
  deleteCustomer,
  getAllCustomers,
  getCustomerRetentionMetrics,
  getCustomers,
  getCustomerTransactions,
  updateCustomer,
  type CustomerFields,
  type CustomerTransactionFilter,
} from "./customer-records";

export function useCustomers() {
  return useQuery({ ...queryKeys.customers.all(), queryFn: getCustomers });
}

export function useAllCustomers() {
  return useQuery({ ...queryKeys.customers.posList(), queryFn: getAllCustomers });
}

export function useCustomerTransactions(filter: CustomerTransactionFilter) {
  const scope = `since:${filter.sinceDays ?? "all"}`;
  const range = { start: filter.from ?? null, end: filter.to ?? null };
  return useQuery({ ...queryKeys.customers.transactions(scope, range), queryFn: () => getCustomerTransactions(filter) });
}

export function useCustomerRetentionMetrics() {
  return useQuery({ ...queryKeys.customers.retention(), queryFn: () => getCustomerRetentionMetrics() });
}

// The lists refresh themselves: every write announces the tables it touched to the query cache.

export function useCreateCustomerMutation() {
  return useMutation({ mutationFn: (fields: CustomerFields) => createCustomer(fields) });
}

export function useUpdateCustomerMutation() {
  return useMutation({ mutationFn: ({ id, payload }: { id: string; payload: Partial<CustomerFields> }) => updateCustomer(id, payload) });
}

export function useDeleteCustomerMutation() {
  return useMutation({ mutationFn: (id: string) => deleteCustomer(id) });
}

export interface CustomerPaymentInput {
  customerId: string;
  amount: number;
  paymentMethod: string;
  notes?: string | null;
}

export function useRecordCustomerPaymentMutation() {
  return useMutation({
    mutationFn: ({ customerId, amount, paymentMethod, notes }: CustomerPaymentInput) =>
      recordCustomerPayment(customerId, amount, paymentMethod, notes),
  });
}
