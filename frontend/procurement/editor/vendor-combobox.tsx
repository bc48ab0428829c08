"use client";

/**
 * "Select Vendor": "Create Supplier", "Self / Walk-in Purchase", then the suppliers, narrowed by a
 * fuzzy search while text is typed. The keys are the picker field's; Escape also drops the typed text.
 */
import { PlusIcon, UserIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { genericFuzzySearch } from "@/foundation/search";
import { PickerField, type PickerItem } from "@/foundation/ui";
import { SELF_PURCHASE_VENDOR_ID, SELF_PURCHASE_VENDOR_NAME } from "../purchase-order-states";

export interface VendorComboboxProps {
  id: string;
  value: string;
  onValueChange: (vendorId: string) => void;
  suppliers: readonly { id: string; name: string }[];
  onCreateSupplier: () => void;
}

export function vendorName(vendorId: string, suppliers: readonly { id: string; name: string }[]): string {
  if (vendorId === SELF_PURCHASE_VENDOR_ID) return SELF_PURCHASE_VENDOR_NAME;
  return suppliers.find((supplier) => supplier.id === vendorId)?.name ?? "";
}

export function VendorCombobox({ id, value, onValueChange, suppliers, onCreateSupplier }: VendorComboboxProps) {
  const chosenName = vendorName(value, suppliers);
  const [typed, setTyped] = useState<string | null>(null);
  const search = typed ?? "";
  const matches = useMemo(() => (search.trim() ? genericFuzzySearch(search, suppliers, ["name"]).results : suppliers), [search, suppliers]);
  const choose = (vendorId: string) => {
    onValueChange(vendorId);
    setTyped(null);
  };
  const items: PickerItem[] = [
    {
      key: "create",
      content: (
        <>
          <PlusIcon className="size-4" aria-hidden />
          Create Supplier
        </>
      ),
      choose: () => {
        setTyped(null);
        onCreateSupplier();
      },
    },
    {
      key: SELF_PURCHASE_VENDOR_ID,
      content: (
        <>
          <UserIcon className="size-4" aria-hidden />
          {SELF_PURCHASE_VENDOR_NAME}
        </>
      ),
      selected: value === SELF_PURCHASE_VENDOR_ID,
      choose: () => choose(SELF_PURCHASE_VENDOR_ID),
    },
    ...matches.map((supplier) => ({ key: supplier.id, content: supplier.name, selected: supplier.id === value, choose: () => choose(supplier.id) })),
  ];
  if (search.trim() && matches.length === 0) {
    items.push({ key: "none", content: <span className="text-muted-foreground">{`No suppliers match "${search.trim()}"`}</span>, choose: () => undefined });
  }
  return (
    <PickerField
      id={id}
      text={typed ?? chosenName}
      onTextChange={setTyped}
      items={items}
      openOnFocus
      placeholder="Search or select a vendor..."
      onFocus={(event) => event.target.select()}
      onDismiss={(how) => {
        if (how !== "enter") setTyped(null);
      }}
      onClear={value || typed ? () => choose("") : undefined}
    />
  );
}
