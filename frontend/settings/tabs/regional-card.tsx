"use client";

/** "Regional Settings" on the General tab: currency, VAT and reseller commission. */
import { Label } from "@/foundation/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";
import { EditableSettingsCard, SettingTextField, SettingValue } from "../settings-card";
import { CURRENCIES, currencyOf } from "../store-settings";
import type { SettingsValue } from "../use-settings";

const percent = (text: string) => (text === "" ? "0%" : `${text}%`);

export function RegionalSettingsCard(settings: SettingsValue) {
  const { localCurrency, setLocalCurrency, localVat, setLocalVat, localResellerCommission, setLocalResellerCommission, handleSaveRegional } = settings;
  const currency = currencyOf(localCurrency);
  return (
    <EditableSettingsCard
      title="Regional Settings"
      description="Configure currency and locale defaults."
      saveLabel="Save Regional Settings"
      onSave={handleSaveRegional}
      view={
        <dl data-slot="regional-tiles" className="grid gap-4 sm:grid-cols-3">
          <SettingValue label="Currency" value={`${currency.name} (${currency.symbol})`} />
          <SettingValue label="VAT Percentage" value={percent(localVat)} />
          <SettingValue label="Reseller Commission" value={percent(localResellerCommission)} />
        </dl>
      }
      edit={
        <>
          <div className="flex flex-col gap-1.5">
            <Label htmlFor="regional-currency">Currency</Label>
            <Select value={currency.code} onValueChange={setLocalCurrency}>
              <SelectTrigger id="regional-currency" className="w-full">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {CURRENCIES.map((option) => (
                  <SelectItem key={option.code} value={option.code}>
                    {`${option.name} (${option.symbol})`}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          <SettingTextField
            id="regional-vat"
            label="VAT Percentage (%)"
            type="number"
            inputMode="decimal"
            step={0.1}
            value={localVat}
            onValueChange={setLocalVat}
            help="This percentage is added on top of every sale's subtotal at checkout; it is not deducted from your product prices. Leave this at 0 (the default) if you don't want to charge VAT, or if your prices already include it."
          />
          <SettingTextField
            id="regional-commission"
            label="Reseller Commission (%)"
            type="number"
            inputMode="decimal"
            min={0}
            max={100}
            step={0.1}
            value={localResellerCommission}
            onValueChange={setLocalResellerCommission}
            help="Leave at 0 if you don't run reseller sales."
          />
        </>
      }
    />
  );
}
