"use client";

import { PlusIcon, SearchIcon } from "lucide-react";
import { useMemo, type Ref } from "react";
import { useDisplayName, useStore } from "@/identity";
import { useProductList } from "../use-catalog-queries";
import { pickerEntries, pickerStockChip, suggestionCandidates, type PickerOption } from "./picker-candidates";
import { Badge, PickerField, type PickerItem } from "@/foundation/ui";

export interface ProductComboboxProps {
  value: string;
  onChange: (option: PickerOption) => void;
  onClear?: () => void;
  placeholder?: string;
  disabled?: boolean;
  showGlobalSuggestions?: boolean;
  onCreateNew?: (text: string) => void;
  showCreateNewOption?: boolean;
  showSearchIcon?: boolean;
  inputRef?: Ref<HTMLInputElement>;
  /** The catalog products to offer; without it the picker reads the store's product list. */
  products?: readonly PickerOption[];
  id?: string;
  "aria-label"?: string;
}

/** Finds a catalog product or a suggested one while typing; the typed text itself is a new name. */
export function ProductCombobox({
  value,
  onChange,
  onClear,
  placeholder = "Search products...",
  disabled,
  showGlobalSuggestions = true,
  onCreateNew,
  showCreateNewOption = true,
  showSearchIcon,
  inputRef,
  products,
  id,
  "aria-label": ariaLabel,
}: ProductComboboxProps) {
  const { storeType } = useStore();
  const display = useDisplayName();
  const { data: listed } = useProductList(!products);
  const catalog = useMemo<PickerOption[]>(
    () =>
      products
        ? [...products]
        : (listed ?? []).map((product) => ({
            name: product.name,
            source: "local",
            localId: product.id,
            generic_name: product.generic_name,
            category: product.category_name,
            manufacturer: product.manufacturer,
            strength: product.strength,
            dosageForm: product.dosage_form,
          })),
    [products, listed],
  );
  const candidates = useMemo(
    () => (showGlobalSuggestions ? [...catalog, ...suggestionCandidates(storeType)] : catalog),
    [catalog, showGlobalSuggestions, storeType],
  );
  const entries = useMemo(() => pickerEntries(candidates, value), [candidates, value]);

  const typed = value.trim();
  const create = () => (onCreateNew ? onCreateNew(typed) : onChange({ name: typed, source: "new" }));
  const items: PickerItem[] = [];
  if (showCreateNewOption) {
    items.push({
      key: "create",
      content: (
        <>
          <PlusIcon className="size-4 shrink-0" />
          <span>{typed ? `Create “${typed}” as new product` : "Create New Product"}</span>
        </>
      ),
      choose: create,
    });
  }
  entries.forEach(({ option, header }, index) => {
    const chip = pickerStockChip(option);
    const below = option.generic_name || option.category;
    items.push({
      key: `${option.source}-${option.localId ?? option.name}-${index}`,
      header,
      choose: () => onChange(option),
      content: (
        <div className="flex min-w-0 flex-1 flex-col">
          <div className="flex items-center gap-2">
            <span className="truncate font-medium">{display(option.name)}</span>
            {chip && (
              <Badge variant="outline" className="shrink-0">
                {chip}
              </Badge>
            )}
            <Badge variant="secondary" className="ml-auto shrink-0">
              {option.source === "local" ? "In Catalog" : "Suggested"}
            </Badge>
          </div>
          {below && <span className="truncate text-xs text-muted-foreground">{below}</span>}
        </div>
      ),
    });
  });

  return (
    <PickerField
      openOnFocus
      id={id}
      aria-label={ariaLabel}
      inputRef={inputRef}
      text={value}
      placeholder={placeholder}
      disabled={disabled}
      icon={showSearchIcon ? <SearchIcon className="size-4" /> : undefined}
      items={items}
      onTextChange={(text) => onChange({ name: text, source: "new" })}
      onEnterUnhighlighted={() => {
        if (!showCreateNewOption) return false;
        create();
        return true;
      }}
      onClear={
        onClear
          ? () => {
              onChange({ name: "", source: "new" });
              onClear();
            }
          : undefined
      }
    />
  );
}
