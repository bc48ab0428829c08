"use client";

/**
 * The "receipt-settings" tab: this device's paper size, and the store's receipt texts and switches
 * with a live preview of a sample sale laid out with the form's values.
 */
import { ImageIcon, PencilIcon, XIcon } from "lucide-react";
import { useId, useState } from "react";
import { toast } from "sonner";
import { MAKER_WEB_ADDRESS, RECEIPT_FOOTER_DEFAULT } from "@/foundation/build/constants";
import { Button, Input, Label, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui";
import { useStore } from "@/identity";
import { SettingSwitch, SettingsCard } from "@/settings/settings-card";
import { useReceiptPaperSize, type ReceiptPaperSize } from "./receipt-paper-size";
import type { ReceiptTransaction } from "./receipt-transaction";
import { isBarcodeShown, ReceiptView, type ReceiptStoreProfile } from "./receipt-view";

/** The preview's sample sale; its date is set when the tab opens. */
export const SAMPLE_RECEIPT: ReceiptTransaction = {
  id: "5a3f1c20-0000-4000-8000-000000000000",
  date: "",
  cashier: "Admin User",
  items: [
    { id: "sample-1", name: "Item Name", quantity: 2, unit_price: 2500, subtotal: 5000 },
    { id: "sample-2", name: "Sample Med", quantity: 1, unit_price: 2500, subtotal: 2500 },
  ],
  customer: null,
  subtotal: 7500,
  tax: 0,
  discount: 0,
  total: 7500,
  paymentMethod: "cash",
  amountPaid: 8000,
  change: 500,
};

interface ReceiptForm {
  receipt_tagline: string;
  receipt_header: string;
  receipt_footer: string;
  show_logo_on_receipt: boolean;
  receipt_logo_position: "above" | "beside";
  show_phone_on_receipt: boolean;
  show_address_on_receipt: boolean;
  show_barcode_on_receipt: boolean;
  hide_powered_by: boolean;
}

type StoreColumns = Record<string, unknown> | null | undefined;

export function receiptFormFromStore(store: StoreColumns): ReceiptForm {
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  const on = (value: unknown) => Number(value) === 1;
  const footer = store?.receipt_footer;
  return {
    receipt_tagline: text(store?.receipt_tagline),
    receipt_header: text(store?.receipt_header),
    receipt_footer: footer === null || footer === undefined ? RECEIPT_FOOTER_DEFAULT : String(footer),
    show_logo_on_receipt: on(store?.show_logo_on_receipt),
    receipt_logo_position: store?.receipt_logo_position === "beside" ? "beside" : "above",
    show_phone_on_receipt: on(store?.show_phone_on_receipt),
    show_address_on_receipt: on(store?.show_address_on_receipt),
    show_barcode_on_receipt: isBarcodeShown(store?.show_barcode_on_receipt),
    hide_powered_by: on(store?.hide_powered_by),
  };
}

function receiptColumns(form: ReceiptForm) {
  const flag = (value: boolean) => (value ? 1 : 0);
  return {
    receipt_header: form.receipt_header,
    receipt_footer: form.receipt_footer,
    receipt_tagline: form.receipt_tagline,
    show_logo_on_receipt: flag(form.show_logo_on_receipt),
    receipt_logo_position: form.receipt_logo_position,
    show_phone_on_receipt: flag(form.show_phone_on_receipt),
    show_address_on_receipt: flag(form.show_address_on_receipt),
    show_barcode_on_receipt: flag(form.show_barcode_on_receipt),
    hide_powered_by: flag(form.hide_powered_by),
  };
}

const TEXTS = [
  {
    key: "receipt_tagline",
    label: "Tagline (Optional)",
    hint: 'A line printed under your business name, like a slogan or what you sell (e.g. "Your trusted neighborhood pharmacy").',
    placeholder: "e.g. Your trusted neighborhood pharmacy",
    empty: "Not set",
  },
  {
    key: "receipt_header",
    label: "Footer Message 1 (Optional)",
    hint: "Add custom text like your Tax Identification Number, return policy, or a 'Thank You' message to print on all receipts.",
    placeholder: "e.g. Thanks for your patronage!",
    empty: "Not set",
  },
  {
    key: "receipt_footer",
    label: "Footer Message 2",
    hint: "Printed at the bottom of every receipt. Clear it to print no footer at all.",
    placeholder: "e.g. No refund after 24 hours",
    empty: "Not printed",
  },
] as const;

type SwitchKey = "show_logo_on_receipt" | "show_phone_on_receipt" | "show_address_on_receipt" | "show_barcode_on_receipt" | "hide_powered_by";

function ReadOnlySetting({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex items-center justify-between gap-4 text-sm">
      <span className="font-medium">{label}</span>
      <span className="text-muted-foreground">{value}</span>
    </div>
  );
}

export function ReceiptSettingsTab() {
  const ids = useId();
  const { storeProfile, updateStoreProfile } = useStore();
  const { paperSize, setPaperSize } = useReceiptPaperSize();
  const [editing, setEditing] = useState(false);
  const [form, setForm] = useState<ReceiptForm>(() => receiptFormFromStore(storeProfile));
  const [saving, setSaving] = useState(false);
  const [sample] = useState(() => ({ ...SAMPLE_RECEIPT, date: new Date().toISOString() }));
  const logoUrl = (storeProfile?.logo_url as string | null | undefined) ?? null;
  const set = (patch: Partial<ReceiptForm>) => setForm((current) => ({ ...current, ...patch }));

  const toggleEditing = () => {
    if (!editing) setForm(receiptFormFromStore(storeProfile));
    setEditing(!editing);
  };

  const save = async () => {
    setSaving(true);
    try {
      await updateStoreProfile(receiptColumns(form));
      toast.success("Receipt settings updated");
      setEditing(false);
    } catch (error) {
      console.error("Failed to update receipt settings", error);
      toast.error("Failed to update receipt settings");
    } finally {
      setSaving(false);
    }
  };

  const switches: { key: SwitchKey; label: string; description: string; shown?: [string, string] }[] = [
    { key: "show_logo_on_receipt", label: "Show Logo on Receipt", description: "Display store logo at the top" },
    { key: "show_phone_on_receipt", label: "Show Phone", description: "Include phone number on receipt" },
    { key: "show_address_on_receipt", label: "Show Address", description: "Include store address on receipt" },
    { key: "show_barcode_on_receipt", label: "Show Barcode", description: "Print the scannable code at the foot of the receipt" },
    {
      key: "hide_powered_by",
      label: `Hide "Powered by ${MAKER_WEB_ADDRESS}"`,
      description: "Remove the Kelvora branding line from printed receipts",
      shown: ["Hidden", "Shown"],
    },
  ];

  const flip = (key: SwitchKey, on: boolean) => {
    if (key === "show_logo_on_receipt" && on && !logoUrl) toast.warning("Please upload a store logo first.");
    set({ [key]: on } as Partial<ReceiptForm>);
  };

  // The preview shows the form while editing and the store as saved otherwise.
  const shown = editing ? form : receiptFormFromStore(storeProfile);
  const override: ReceiptStoreProfile = receiptColumns(shown);
  const thermal = paperSize === "thermal";

  return (
    <div className="flex flex-col gap-6">
      <SettingsCard
        title="Receipt Customization"
        description="Configure how your printed receipts look."
        actions={
          <Button type="button" variant="ghost" size="icon" aria-label={editing ? "Stop editing" : "Edit receipt settings"} onClick={toggleEditing}>
            {editing ? <XIcon aria-hidden="true" /> : <PencilIcon aria-hidden="true" />}
          </Button>
        }
      >
        <div className="grid gap-2">
          <Label htmlFor={`${ids}-paper`}>Printer Paper Size</Label>
          <Select value={paperSize} onValueChange={(value) => setPaperSize(value as ReceiptPaperSize)}>
            <SelectTrigger id={`${ids}-paper`} className="w-full sm:w-72">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="thermal">Thermal (80mm)</SelectItem>
              <SelectItem value="a4">A4 / Standard paper</SelectItem>
            </SelectContent>
          </Select>
          <p className="text-sm text-muted-foreground">This device only: a receipt printer is a property of this terminal, not your account.</p>
        </div>

        <div className="flex items-center gap-3">
          {logoUrl ? (
            // eslint-disable-next-line @next/next/no-img-element -- the store's own logo as stored
            <img src={logoUrl} alt="Store logo" className="size-12 rounded-md border object-contain" />
          ) : (
            <span className="flex size-12 items-center justify-center rounded-md border text-muted-foreground">
              <ImageIcon className="size-5" aria-hidden="true" />
            </span>
          )}
          <div>
            <p className="text-sm font-medium">Store Logo</p>
            <p className="text-sm text-muted-foreground">Managed under Business Information above.</p>
          </div>
        </div>

        {TEXTS.map((text) => (
          <div key={text.key} className="grid gap-1.5">
            {editing ? (
              <>
                <Label htmlFor={`${ids}-${text.key}`}>{text.label}</Label>
                <Input
                  id={`${ids}-${text.key}`}
                  placeholder={text.placeholder}
                  value={form[text.key]}
                  aria-describedby={`${ids}-${text.key}-hint`}
                  onChange={(event) => set({ [text.key]: event.target.value } as Partial<ReceiptForm>)}
                />
              </>
            ) : (
              <ReadOnlySetting label={text.label} value={shown[text.key] || text.empty} />
            )}
            <p id={`${ids}-${text.key}-hint`} className="text-xs text-muted-foreground">
              {text.hint}
            </p>
          </div>
        ))}

        <div className="grid gap-4 border-t pt-4">
          {switches.map((entry) => {
            const value = shown[entry.key];
            const control = editing ? (
              <SettingSwitch key={entry.key} label={entry.label} description={entry.description} checked={value} onCheckedChange={(on) => flip(entry.key, on)} />
            ) : (
              <ReadOnlySetting key={entry.key} label={entry.label} value={entry.shown ? entry.shown[value ? 0 : 1] : value ? "Enabled" : "Disabled"} />
            );
            if (entry.key !== "show_logo_on_receipt" || !value) return control;
            return (
              <div key={entry.key} className="grid gap-4">
                {control}
                <div className="grid gap-2">
                  <span className="text-sm font-medium" id={`${ids}-position`}>
                    Logo Position
                  </span>
                  <span className="text-sm text-muted-foreground">Above the store name, or beside it</span>
                  <div role="radiogroup" aria-labelledby={`${ids}-position`} className="flex gap-2">
                    {(["above", "beside"] as const).map((position) => (
                      <Button
                        key={position}
                        type="button"
                        role="radio"
                        aria-checked={shown.receipt_logo_position === position}
                        variant={shown.receipt_logo_position === position ? "default" : "outline"}
                        size="sm"
                        disabled={!editing}
                        onClick={() => set({ receipt_logo_position: position })}
                      >
                        {position === "above" ? "Above" : "Beside"}
                      </Button>
                    ))}
                  </div>
                </div>
              </div>
            );
          })}
        </div>

        {editing ? (
          <Button type="button" className="justify-self-start" disabled={saving} onClick={() => void save()}>
            Save Receipt Settings
          </Button>
        ) : null}
      </SettingsCard>

      <SettingsCard title={`Live Preview — ${thermal ? "80mm roll" : "A4"}`}>
        <div data-slot="receipt-settings-preview" className="overflow-auto rounded-md border bg-neutral-100 p-4">
          <div className="mx-auto origin-top" style={{ zoom: thermal ? 0.75 : 0.4, width: thermal ? undefined : "210mm" }}>
            <ReceiptView transaction={sample} paperSize={paperSize} profileOverride={override} />
          </div>
        </div>
      </SettingsCard>
    </div>
  );
}
