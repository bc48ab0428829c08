"use client";

import { Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui";
import { accountsForMethod, type AccountMethod, type PaymentAccount } from "./payment-methods";

export const accountLabel = (account: Pick<PaymentAccount, "name" | "bank_name">) =>
  account.bank_name ? `${account.name} (${account.bank_name})` : account.name;

export interface PaymentAccountSelectProps {
  id: string;
  label: string;
  method: AccountMethod;
  accounts: readonly PaymentAccount[];
  value: string;
  onChange(accountId: string): void;
  disabled?: boolean;
}

/** The accounts that may receive the method: card terminals for card, every other kind for transfer. */
export function PaymentAccountSelect({ id, label, method, accounts, value, onChange, disabled }: PaymentAccountSelectProps) {
  const offered = accountsForMethod(accounts, method);
  return (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      <Select value={offered.some((account) => account.id === value) ? value : ""} onValueChange={onChange} disabled={disabled}>
        <SelectTrigger id={id} className="w-full">
          <SelectValue placeholder="Select an account..." />
        </SelectTrigger>
        <SelectContent>
          {offered.map((account) => (
            <SelectItem key={account.id} value={account.id}>
              {accountLabel(account)}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}
