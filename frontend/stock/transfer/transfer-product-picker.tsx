"use client";

import { useMemo, useState } from "react";
import { searchProducts } from "@/foundation/search";
import { PickerField, type PickerItem } from "@/foundation/ui";
import { useDisplayName } from "@/identity";
import type { TransferableProduct } from "../transfers";

const SHOWN_OPTIONS = 50;

export interface TransferProductPickerProps {
  id?: string;
  products: readonly TransferableProduct[];
  value: TransferableProduct | null;
  onChange: (product: TransferableProduct | null) => void;
  placeholder: string;
  emptyText: string;
  showQuantities: boolean;
  disabled?: boolean;
}

export const unitOf = (product: Pick<TransferableProduct, "base_unit">) => product.base_unit || "unit";

/** The source store's transferable products, searched as typed; a closed picker shows the chosen one. */
export function TransferProductPicker({ id, products, value, onChange, placeholder, emptyText, showQuantities, disabled }: TransferProductPickerProps) {
  const display = useDisplayName();
  const [text, setText] = useState<string | null>(null);
  const shownText = text ?? (value ? display(value.name) : "");
  const items = useMemo<PickerItem[]>(
    () =>
      searchProducts(text ?? "", products)
        .results.slice(0, SHOWN_OPTIONS)
        .map((product) => ({
          key: product.id,
          selected: product.id === value?.id,
          choose: () => {
            onChange(product);
            setText(null);
          },
          content: (
            <span className="flex w-full items-center justify-between gap-3">
              <span className="truncate">{display(product.name)}</span>
              <span className="shrink-0 text-xs text-muted-foreground">
                {showQuantities ? `${product.available_quantity} ${unitOf(product)}` : product.available_quantity > 0 ? "Available" : "Not available"}
              </span>
            </span>
          ),
        })),
    [text, products, value, onChange, display, showQuantities],
  );

  return (
    <PickerField
      id={id}
      text={shownText}
      onTextChange={(next) => {
        setText(next);
        if (value) onChange(null);
      }}
      items={items}
      emptyText={emptyText}
      placeholder={placeholder}
      disabled={disabled}
      openOnFocus
      onDismiss={() => setText(null)}
    />
  );
}
