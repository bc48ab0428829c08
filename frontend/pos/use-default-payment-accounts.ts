"use client";

/**
 * The device's default destination account per store and method, kept in browser storage under
 * "kelvo-default-payment-accounts" (a map from store id + "_" + method to an account id). Each
 * device keeps its own: the card terminal beside this till is not the one beside the next.
 */
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { readRaw, removeKey, writeRaw } from "@/foundation/storage/browser-storage";
import { isAccountValidForMethod, type AccountMethod, type PaymentAccount } from "./payment-methods";

export const DEFAULT_PAYMENT_ACCOUNTS_STORAGE_KEY = "kelvo-default-payment-accounts";

export const defaultAccountKey = (storeId: string, method: AccountMethod) => `${storeId}_${method}`;

interface DefaultPaymentAccountsState {
  defaults: Record<string, string>;
  setDefaultAccount(storeId: string, method: AccountMethod, accountId: string): void;
  clearDefaultAccount(storeId: string, method: AccountMethod): void;
}

const neverThrowingStorage = {
  getItem: (key: string) => readRaw(key),
  setItem: (key: string, value: string) => writeRaw(key, value),
  removeItem: (key: string) => removeKey(key),
};

const isStringMap = (value: unknown): value is Record<string, string> =>
  typeof value === "object" && value !== null && !Array.isArray(value) && Object.values(value).every((v) => typeof v === "string");

export const useDefaultPaymentAccountsStore = create<DefaultPaymentAccountsState>()(
  persist(
    (set) => ({
      defaults: {},
      setDefaultAccount: (storeId, method, accountId) =>
        set((state) => ({ defaults: { ...state.defaults, [defaultAccountKey(storeId, method)]: accountId } })),
      clearDefaultAccount: (storeId, method) =>
        set((state) => {
          const { [defaultAccountKey(storeId, method)]: _dropped, ...rest } = state.defaults;
          return { defaults: rest };
        }),
    }),
    {
      name: DEFAULT_PAYMENT_ACCOUNTS_STORAGE_KEY,
      storage: createJSONStorage(() => neverThrowingStorage),
      partialize: ({ defaults }) => ({ defaults }),
      merge: (saved, current) => {
        const defaults = (saved as { defaults?: unknown } | null)?.defaults;
        return { ...current, defaults: isStringMap(defaults) ? defaults : {} };
      },
    },
  ),
);

if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    if (event.key === DEFAULT_PAYMENT_ACCOUNTS_STORAGE_KEY) void useDefaultPaymentAccountsStore.persist.rehydrate();
  });
}

export function useDefaultPaymentAccounts(): Pick<DefaultPaymentAccountsState, "defaults" | "setDefaultAccount" | "clearDefaultAccount"> {
  const defaults = useDefaultPaymentAccountsStore((state) => state.defaults);
  const setDefaultAccount = useDefaultPaymentAccountsStore((state) => state.setDefaultAccount);
  const clearDefaultAccount = useDefaultPaymentAccountsStore((state) => state.clearDefaultAccount);
  return { defaults, setDefaultAccount, clearDefaultAccount };
}

/** The device default for the store and method, when it still names an account fit for the method. */
export function validDefaultAccount<T extends Pick<PaymentAccount, "id" | "account_type">>(
  defaults: Record<string, string>,
  storeId: string | null | undefined,
  method: AccountMethod,
  accounts: readonly T[],
): T | null {
  if (!storeId) return null;
  const id = defaults[defaultAccountKey(storeId, method)];
  const account = id ? accounts.find((candidate) => candidate.id === id) : undefined;
  return account && isAccountValidForMethod(account, method) ? account : null;
}
