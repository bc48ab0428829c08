"use client";

/**
 * The "payment-methods" settings tab: which methods the checkout offers, whether card and transfer
 * must name their destination account, the store's destination accounts with this device's
 * defaults, and the bank account that receives the storefront's online payments.
 */
import { useQuery } from "@tanstack/react-query";
import { BanknoteIcon, CreditCardIcon, InfoIcon, Loader2Icon, PencilIcon, PlusIcon, SmartphoneIcon, Trash2Icon } from "lucide-react";
import { useId, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { NIGERIAN_BANKS } from "@/catalog/suggestions";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Button,
  Checkbox,
  ConfirmDialog,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  HintTooltip,
  Input,
  Label,
  SearchableInput,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/foundation/ui";
import { useAuth, useHasPermission, useStore } from "@/identity";
import { SettingSwitch, SettingsCard } from "@/settings/settings-card";
import { OnlinePaymentsCard } from "./online-payments-card";
import { ACCOUNT_NAME_REQUIRED_MESSAGE, deletePaymentAccount, savePaymentAccount, type PaymentAccountFields } from "./payment-account-writes";
import { getPaymentAccounts, parseEnabledPaymentMethods, type PaymentAccount, type PaymentAccountType } from "./payment-methods";
import { defaultAccountKey, useDefaultPaymentAccounts } from "./use-default-payment-accounts";

const METHOD_SWITCHES = [
  { id: "cash", label: "Cash" },
  { id: "card", label: "Card / POS" },
  { id: "transfer", label: "Transfer" },
  { id: "credit", label: "Credit (Debt)" },
  { id: "mixed", label: "Mixed Payment" },
] as const;

const ACCOUNT_TYPES: readonly { value: PaymentAccountType; label: string }[] = [
  { value: "bank", label: "Bank Account" },
  { value: "pos_terminal", label: "POS Terminal" },
  { value: "mobile_money", label: "Mobile Money (OPay, Palmpay)" },
];

export function Hint({ text }: { text: string }) {
  return (
    <HintTooltip text={text}>
      <button type="button" aria-label={text} className="inline-flex text-muted-foreground hover:text-foreground">
        <InfoIcon className="size-4" aria-hidden="true" />
      </button>
    </HintTooltip>
  );
}

/** "Bank Account", "POS Terminal" or "Mobile Money", then the bank and the number when set. */
export function accountCaption(account: Pick<PaymentAccount, "account_type" | "bank_name" | "account_number">): string {
  const kind = account.account_type === "bank" ? "Bank Account" : account.account_type === "pos_terminal" ? "POS Terminal" : "Mobile Money";
  return [kind, account.bank_name, account.account_number].filter(Boolean).join(" • ");
}

function PaymentMethodsCard() {
  const { storeProfile, updateStoreProfile } = useStore();
  const enabled = parseEnabledPaymentMethods(storeProfile?.enabled_payment_methods as string | null | undefined);
  const requireAccount = Number(storeProfile?.require_payment_account) === 1;
  const save = async (patch: Record<string, string | number>) => {
    try {
      await updateStoreProfile(patch);
    } catch (error) {
      console.error("Failed to save payment settings", error);
      toast.error("Failed to save payment settings");
    }
  };
  const toggle = (id: string, on: boolean) => {
    const next = on ? [...enabled.filter((method) => method !== id), id] : enabled.filter((method) => method !== id);
    void save({ enabled_payment_methods: JSON.stringify(next) });
  };
  return (
    <SettingsCard
      title="Payment Methods"
      description="Toggle which payment methods your cashiers can accept at checkout."
      actions={<Hint text="Controls which payment methods appear as options on the POS checkout screen." />}
    >
      {METHOD_SWITCHES.map((method) => (
        <SettingSwitch key={method.id} label={method.label} checked={enabled.includes(method.id)} onCheckedChange={(on) => toggle(method.id, on)} />
      ))}
      <div className="flex items-start gap-2 border-t pt-4">
        <SettingSwitch
          className="flex-1"
          label="Require Payment Destination Account"
          description="Force cashiers to select which bank/terminal received Transfers or Card payments."
          checked={requireAccount}
          onCheckedChange={(on) => void save({ require_payment_account: on ? 1 : 0 })}
        />
        <Hint text="When enabled, cashiers must specify exactly which bank account or till the money was paid into during checkout." />
      </div>
    </SettingsCard>
  );
}

const EMPTY_FIELDS: PaymentAccountFields = { name: "", account_type: "bank", account_number: "", bank_name: "" };

function AccountDialog({
  account,
  open,
  onClose,
}: {
  /** The account being edited, or null to add one. */
  account: PaymentAccount | null;
  open: boolean;
  onClose(): void;
}) {
  const ids = useId();
  const { activeStoreId } = useStore();
  const { defaults, setDefaultAccount } = useDefaultPaymentAccounts();
  const [fields, setFields] = useState<PaymentAccountFields>(EMPTY_FIELDS);
  const [makeDefault, setMakeDefault] = useState(false);
  const [saving, setSaving] = useState(false);
  const [shownFor, setShownFor] = useState<string | null | undefined>(undefined);
  const method = fields.account_type === "pos_terminal" ? "card" : "transfer";

  // The form starts again from the account each time the dialog opens.
  const openedFor = open ? (account?.id ?? null) : undefined;
  if (openedFor !== shownFor) {
    setShownFor(openedFor);
    if (open) {
      const type = (account?.account_type as PaymentAccountType) ?? "bank";
      setFields(
        account
          ? { name: account.name, account_type: type, account_number: account.account_number ?? "", bank_name: account.bank_name ?? "" }
          : EMPTY_FIELDS,
      );
      const accountMethod = type === "pos_terminal" ? "card" : "transfer";
      setMakeDefault(Boolean(account && activeStoreId && defaults[defaultAccountKey(activeStoreId, accountMethod)] === account.id));
    }
  }

  const set = (patch: Partial<PaymentAccountFields>) => setFields((current) => ({ ...current, ...patch }));

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!fields.name.trim()) {
      toast.error(ACCOUNT_NAME_REQUIRED_MESSAGE);
      return;
    }
    setSaving(true);
    try {
      const id = await savePaymentAccount(account?.id ?? null, fields);
      toast.success(account ? "Account updated successfully" : "Account added successfully");
      if (makeDefault && activeStoreId) setDefaultAccount(activeStoreId, method, id);
      onClose();
    } catch (error) {
      console.error("Failed to save account", error);
      toast.error("Failed to save account");
    } finally {
      setSaving(false);
    }
  }

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? undefined : onClose())}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{account ? "Edit Account" : "Add Payment Account"}</DialogTitle>
          <DialogDescription>Details for tracking where payments are received.</DialogDescription>
        </DialogHeader>
        <form id={`${ids}-form`} className="grid gap-4" noValidate onSubmit={submit}>
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-name`}>Account Name *</Label>
            <Input id={`${ids}-name`} placeholder="e.g. Moniepoint POS 1, Zenith Main" value={fields.name} onChange={(event) => set({ name: event.target.value })} />
          </div>
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-type`}>Account Type</Label>
            <Select value={fields.account_type} onValueChange={(value) => set({ account_type: value as PaymentAccountType })}>
              <SelectTrigger id={`${ids}-type`}>
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {ACCOUNT_TYPES.map((type) => (
                  <SelectItem key={type.value} value={type.value}>
                    {type.label}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-bank`}>Bank Name (Optional)</Label>
            <SearchableInput
              id={`${ids}-bank`}
              options={NIGERIAN_BANKS}
              placeholder="e.g. Zenith Bank"
              value={fields.bank_name}
              onValueChange={(value) => set({ bank_name: value })}
            />
          </div>
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-number`}>Account Number (Optional)</Label>
            <Input
              id={`${ids}-number`}
              inputMode="numeric"
              placeholder="0123456789"
              value={fields.account_number}
              onChange={(event) => set({ account_number: event.target.value })}
            />
          </div>
          <div className="flex items-center gap-2">
            <Checkbox id={`${ids}-default`} checked={makeDefault} onCheckedChange={(checked) => setMakeDefault(checked === true)} />
            <Label htmlFor={`${ids}-default`}>{`Set as default for ${method === "card" ? "Card" : "Transfer"} on this device`}</Label>
          </div>
        </form>
        <DialogFooter>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form={`${ids}-form`} disabled={saving}>
            Save Account
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}

const TYPE_ICONS = { bank: BanknoteIcon, pos_terminal: CreditCardIcon } as const;

function PaymentAccountsCard() {
  const { isAdmin } = useAuth();
  const { activeStoreId } = useStore();
  const accounts = useQuery({ ...queryKeys.paymentAccounts.all(activeStoreId), queryFn: () => getPaymentAccounts(activeStoreId) });
  const [editing, setEditing] = useState<PaymentAccount | null>(null);
  const [adding, setAdding] = useState(false);
  const [deleting, setDeleting] = useState<PaymentAccount | null>(null);
  const list = accounts.data ?? [];
  const add = () => {
    setEditing(null);
    setAdding(true);
  };

  return (
    <SettingsCard
      title="Payment Accounts"
      description="Manage destination accounts for Transfer and Card payments."
      actions={
        <>
          <Hint text="The bank accounts, POS terminals, and mobile money wallets cashiers can pick as the destination for Transfer and Card payments." />
          {isAdmin ? (
            <Button type="button" size="sm" onClick={add}>
              <PlusIcon aria-hidden="true" />
              Add Account
            </Button>
          ) : null}
        </>
      }
    >
      {accounts.isLoading ? (
        <Loader2Icon className="mx-auto size-5 animate-spin text-muted-foreground" aria-label="Loading" />
      ) : list.length === 0 ? (
        <div className="grid justify-items-center gap-1 py-6 text-center">
          <p className="font-medium">No payment accounts configured</p>
          <p className="text-sm text-muted-foreground">Add a bank or mobile money account to accept Transfer and Card payments.</p>
          {isAdmin ? (
            <Button type="button" variant="outline" size="sm" className="mt-2" onClick={add}>
              Add your first account
            </Button>
          ) : null}
        </div>
      ) : (
        <ul className="grid gap-2">
          {list.map((account) => {
            const Icon = TYPE_ICONS[account.account_type as keyof typeof TYPE_ICONS] ?? SmartphoneIcon;
            return (
              <li key={account.id} data-slot="payment-account" className="flex items-center gap-3 rounded-md border p-3">
                <Icon className="size-5 text-muted-foreground" aria-hidden="true" />
                <div className="min-w-0 flex-1">
                  <p className="truncate font-medium">{account.name}</p>
                  <p className="truncate text-sm text-muted-foreground">{accountCaption(account)}</p>
                </div>
                {isAdmin ? (
                  <>
                    <Button type="button" variant="outline" size="sm" onClick={() => setEditing(account)}>
                      <PencilIcon aria-hidden="true" />
                      Edit
                    </Button>
                    <Button type="button" variant="ghost" size="icon" aria-label={`Delete ${account.name}`} onClick={() => setDeleting(account)}>
                      <Trash2Icon aria-hidden="true" />
                    </Button>
                  </>
                ) : null}
              </li>
            );
          })}
        </ul>
      )}
      <AccountDialog
        account={editing}
        open={adding || editing !== null}
        onClose={() => {
          setAdding(false);
          setEditing(null);
        }}
      />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => (open ? undefined : setDeleting(null))}
        title="Delete Account?"
        description="Are you sure you want to remove this payment account? This will not affect past transactions."
        confirmLabel="Delete"
        variant="destructive"
        onConfirm={async () => {
          if (!deleting) return;
          try {
            await deletePaymentAccount(deleting.id);
            toast.success("Account deleted");
          } catch (error) {
            console.error("Failed to delete account", error);
            toast.error("Failed to delete account");
          } finally {
            setDeleting(null);
          }
        }}
      />
    </SettingsCard>
  );
}

export function PaymentMethodsTab() {
  const canManageOnline = useHasPermission("manage_online_store");
  return (
    <div className="flex flex-col gap-6">
      <PaymentMethodsCard />
      <PaymentAccountsCard />
      {canManageOnline ? <OnlinePaymentsCard /> : null}
    </div>
  );
}
