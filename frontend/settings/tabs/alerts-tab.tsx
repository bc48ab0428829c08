"use client";

/** The Alerts tab: when the stock screens warn about low stock and expiry. */
import { EditableSettingsCard, SettingSwitch, SettingTextField, SettingValue, enabledText } from "../settings-card";
import type { SettingsValue } from "../use-settings";

export function AlertsTab({ lowStockAlert, setLowStockAlert, expiryAlert, setExpiryAlert, expiryDays, setExpiryDays, handleSaveAlertSettings }: SettingsValue) {
  return (
    <EditableSettingsCard
      title="Stock Batch Alerts"
      description="Configure when you want to be warned about stock issues."
      saveLabel="Save Alert Preferences"
      onSave={handleSaveAlertSettings}
      view={
        <dl className="grid gap-4 sm:grid-cols-3">
          <SettingValue label="Low Stock Warning" value={enabledText(lowStockAlert)} />
          <SettingValue label="Expiry Warning" value={enabledText(expiryAlert)} />
          <SettingValue label="Days before expiry to warn" value={expiryDays} />
        </dl>
      }
      edit={
        <>
          <SettingSwitch id="alert-low-stock" label="Low Stock Warning" description="Notify when stock hits reorder level" checked={lowStockAlert} onCheckedChange={setLowStockAlert} />
          <SettingSwitch id="alert-expiry" label="Expiry Warning" description="Notify before products expire" checked={expiryAlert} onCheckedChange={setExpiryAlert} />
          <SettingTextField id="alert-expiry-days" label="Days before expiry to warn" type="number" inputMode="numeric" step={1} value={expiryDays} onValueChange={setExpiryDays} />
        </>
      }
    />
  );
}
