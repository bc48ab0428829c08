/**
 * Which payment methods the store offers at checkout, its destination accounts, and which account
 * may receive which method. The store keeps its enabled methods as a JSON list of method ids.
 */
import type { Row } from "@/data/db";
import { getPaymentAccounts as readPaymentAccounts } from "@/identity/store/store-reads";
import type { CheckoutPaymentMethod } from "./payment-validation";

/** Every checkout method, in the fixed order the checkout shows them. */
export const PAYMENT_METHOD_IDS: readonly CheckoutPaymentMethod[] = ["cash", "card", "transfer", "credit", "mixed"];

export type PaymentAccountType = "bank" | "pos_terminal" | "mobile_money";

export type PaymentAccount = Row & {
  id: string;
  user_id: string | null;
  store_id: string | null;
  name: string;
  account_type: PaymentAccountType | string;
  account_number: string | null;
  bank_name: string | null;
  created_at: string | null;
  updated_at: string | null;
};

/**
 * The store's enabled method ids: a JSON list as stored, even an empty one; a missing, empty or
 * unreadable text gives all five.
 */
export function parseEnabledPaymentMethods(text: string | null | undefined): string[] {
  if (typeof text !== "string" || text === "") return [...PAYMENT_METHOD_IDS];
  try {
    const parsed: unknown = JSON.parse(text);
    return Array.isArray(parsed) ? parsed.filter((id): id is string => typeof id === "string") : [...PAYMENT_METHOD_IDS];
  } catch {
    return [...PAYMENT_METHOD_IDS];
  }
}

/** Live accounts of the given store (else the active one), newest first; every store's without either. */
export function getPaymentAccounts(storeId?: string | null): Promise<PaymentAccount[]> {
  return readPaymentAccounts(storeId) as Promise<PaymentAccount[]>;
}

/** The methods that name a destination account. */
export type AccountMethod = "card" | "transfer";

export function isAccountMethod(method: string): method is AccountMethod {
  return method === "card" || method === "transfer";
}

/** A card terminal receives card payments; every other kind of account receives transfers. */
export function isAccountValidForMethod(account: Pick<PaymentAccount, "account_type">, method: AccountMethod): boolean {
  return method === "card" ? account.account_type === "pos_terminal" : account.account_type !== "pos_terminal";
}

export function accountsForMethod<T extends Pick<PaymentAccount, "account_type">>(accounts: readonly T[], method: AccountMethod): T[] {
  return accounts.filter((account) => isAccountValidForMethod(account, method));
}
