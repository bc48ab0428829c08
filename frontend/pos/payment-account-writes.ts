/**
 * Adding, editing and removing the store's destination accounts. Removing is a soft delete: the
 * account leaves the lists and pickers, but its row stays, so past takings that name it by id
 * still find its name.
 */
import { getActiveStoreId, getCurrentUserId } from "@/data/db";
import { insert, softDelete, update } from "@/data/writes";
import type { PaymentAccountType } from "./payment-methods";

export const ACCOUNT_NAME_REQUIRED_MESSAGE = "Account name is required";

export interface PaymentAccountFields {
  name: string;
  account_type: PaymentAccountType;
  account_number: string;
  bank_name: string;
}

const optional = (text: string) => (text.trim() === "" ? null : text.trim());

/** Saves the account (a new one when `id` is null) and answers its id; refuses an empty name. */
export async function savePaymentAccount(id: string | null, fields: PaymentAccountFields): Promise<string> {
  const name = fields.name.trim();
  if (!name) throw new Error(ACCOUNT_NAME_REQUIRED_MESSAGE);
  const values = {
    name,
    account_type: fields.account_type,
    account_number: optional(fields.account_number),
    bank_name: optional(fields.bank_name),
  };
  if (id) {
    await update("payment_accounts", id, { ...values, updated_at: new Date().toISOString() });
    return id;
  }
  return insert("payment_accounts", {
    id: `pa_${Date.now()}`,
    user_id: getCurrentUserId(),
    store_id: getActiveStoreId(),
    ...values,
  });
}

export function deletePaymentAccount(id: string): Promise<void> {
  return softDelete("payment_accounts", id);
}
