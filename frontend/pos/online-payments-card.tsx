"use client";

/**
 * The bank account that receives the storefront's online payments, connected through the cloud
 * service: pick the country and bank, verify the account, connect it. The store's online-payment
 * columns come back from the cloud with the next sync run; the device never writes them.
 */
import { useId, useState } from "react";
import { toast } from "sonner";
import { Button, Checkbox, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui";
import { useStore } from "@/identity";
import { SettingsCard } from "@/settings/settings-card";
import { apiClient } from "@/sync/api-client";
import { sync } from "@/sync/sync-run";

const COUNTRIES = [
  { label: "Nigeria", value: "nigeria" },
  { label: "Ghana", value: "ghana" },
  { label: "Kenya", value: "kenya" },
  { label: "South Africa", value: "south africa" },
  { label: "Rwanda", value: "rwanda" },
  { label: "Côte d'Ivoire", value: "cote d'ivoire" },
] as const;

interface Bank {
  code: string;
  name: string;
}

interface Verification {
  accountName: string | null;
  verifiable: boolean;
}

const VERIFY_FAILED = "Could not verify this account. Please double-check the details.";
const CONNECT_FAILED = "Could not connect this bank account.";

function ConnectedAccount({ bankCode, last4 }: { bankCode: string | null; last4: string | null }) {
  return (
    <SettingsCard title="Online Payments" description="Customers can pay online at your storefront - the money goes straight to this account.">
      <p className="font-medium text-emerald-700 dark:text-emerald-400">Connected</p>
      <p className="text-sm">{`Bank ${bankCode || "-"} - account ending ****${last4 || "----"}`}</p>
      <p className="text-sm text-muted-foreground">Contact support to change your bank details.</p>
    </SettingsCard>
  );
}

export function OnlinePaymentsCard() {
  const ids = useId();
  const { storeProfile, activeStoreId, refetch } = useStore();
  const [country, setCountry] = useState("");
  const [banks, setBanks] = useState<Bank[]>([]);
  const [bank, setBank] = useState("");
  const [accountNumber, setAccountNumber] = useState("");
  const [verification, setVerification] = useState<Verification | null>(null);
  const [confirmed, setConfirmed] = useState(false);
  const [checking, setChecking] = useState(false);
  const [connecting, setConnecting] = useState(false);

  const connectedCode = storeProfile?.paystack_subaccount_code as string | null | undefined;
  if (connectedCode) {
    return (
      <ConnectedAccount
        bankCode={(storeProfile?.paystack_bank_code as string | null | undefined) ?? null}
        last4={(storeProfile?.paystack_account_number_last4 as string | null | undefined) ?? null}
      />
    );
  }

  const storeId = activeStoreId ?? (storeProfile?.id as string | undefined) ?? "";
  const clearVerification = () => {
    setVerification(null);
    setConfirmed(false);
  };

  const chooseCountry = async (value: string) => {
    setCountry(value);
    setBank("");
    setBanks([]);
    clearVerification();
    try {
      const answer = await apiClient.getPaymentBanks<{ banks?: Bank[] }>(storeId, value);
      setBanks(Array.isArray(answer?.banks) ? answer.banks : []);
    } catch (error) {
      // Without a list the bank is typed by name.
      console.error("Failed to load banks", error);
    }
  };

  const verify = async () => {
    setChecking(true);
    clearVerification();
    try {
      const answer = await apiClient.resolvePaymentAccount<{ account_name?: string | null; verifiable?: boolean }>(storeId, {
        account_number: accountNumber.trim(),
        bank_code: bank.trim(),
        country,
      });
      setVerification({ accountName: answer?.account_name || null, verifiable: answer?.verifiable !== false });
    } catch (error) {
      console.error("Failed to verify account", error);
      toast.error(VERIFY_FAILED);
    } finally {
      setChecking(false);
    }
  };

  const connect = async () => {
    setConnecting(true);
    try {
      await apiClient.createPaymentAccount(storeId, {
        account_number: accountNumber.trim(),
        bank_code: bank.trim(),
        country,
        confirmed_unverifiable: Boolean(verification && !verification.accountName && !verification.verifiable && confirmed),
      });
      toast.success("Payment account connected.");
      await sync(true);
      await refetch();
    } catch (error) {
      toast.error(error instanceof Error && error.message ? error.message : CONNECT_FAILED);
    } finally {
      setConnecting(false);
    }
  };

  const canVerify = Boolean(country && bank.trim() && accountNumber.trim()) && !checking;
  const canConnect =
    !connecting && verification !== null && (verification.accountName !== null || (!verification.verifiable && confirmed));

  return (
    <SettingsCard
      title="Online Payments"
      description="Connect a bank account so customers can pay online at your storefront - the money goes straight to this account."
    >
      <div className="grid gap-4 sm:grid-cols-3">
        <div className="grid gap-2">
          <Label htmlFor={`${ids}-country`}>Country</Label>
          <Select value={country} onValueChange={(value) => void chooseCountry(value)}>
            <SelectTrigger id={`${ids}-country`}>
              <SelectValue placeholder="Choose a country" />
            </SelectTrigger>
            <SelectContent>
              {COUNTRIES.map((choice) => (
                <SelectItem key={choice.value} value={choice.value}>
                  {choice.label}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </div>
        {banks.length > 0 ? (
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-bank`}>Bank</Label>
            <Select
              value={bank}
              onValueChange={(value) => {
                setBank(value);
                clearVerification();
              }}
            >
              <SelectTrigger id={`${ids}-bank`}>
                <SelectValue placeholder="Choose a bank" />
              </SelectTrigger>
              <SelectContent>
                {banks.map((choice) => (
                  <SelectItem key={choice.code} value={choice.code}>
                    {choice.name}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        ) : (
          <div className="grid gap-2">
            <Label htmlFor={`${ids}-bank-name`}>Bank name</Label>
            <Input
              id={`${ids}-bank-name`}
              value={bank}
              onChange={(event) => {
                setBank(event.target.value);
                clearVerification();
              }}
            />
          </div>
        )}
        <div className="grid gap-2">
          <Label htmlFor={`${ids}-number`}>Account number</Label>
          <Input
            id={`${ids}-number`}
            inputMode="numeric"
            value={accountNumber}
            onChange={(event) => {
              setAccountNumber(event.target.value);
              clearVerification();
            }}
          />
        </div>
      </div>
      {verification ? (
        verification.accountName ? (
          <p className="text-sm font-medium">{`Pay to: ${verification.accountName}`}</p>
        ) : verification.verifiable ? (
          <p role="alert" className="text-sm text-destructive">
            We couldn&apos;t find that account. Please check the account number and bank - accounts in this country are verified automatically, so
            these details look wrong.
          </p>
        ) : (
          <div className="grid gap-2">
            <p className="text-sm">We can&apos;t verify this automatically - please double-check the details.</p>
            <div className="flex items-center gap-2">
              <Checkbox id={`${ids}-confirmed`} checked={confirmed} onCheckedChange={(checked) => setConfirmed(checked === true)} />
              <Label htmlFor={`${ids}-confirmed`}>I have double-checked these details</Label>
            </div>
          </div>
        )
      ) : null}
      <div className="flex flex-wrap gap-2">
        <Button type="button" variant="outline" disabled={!canVerify} onClick={() => void verify()}>
          Verify account
        </Button>
        <Button type="button" disabled={!canConnect} onClick={() => void connect()}>
          Connect
        </Button>
      </div>
    </SettingsCard>
  );
}
