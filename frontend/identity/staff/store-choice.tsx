"use client";

/** A choice among the device's stores, with "All Stores" first when `allValue` is given. */
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui";
import type { StoreProfile } from "../store/store-reads";

export function StoreChoice({
  stores,
  value,
  onChange,
  allValue,
  id,
  "aria-label": ariaLabel,
  className,
}: {
  stores: readonly StoreProfile[];
  value: string;
  onChange(value: string): void;
  allValue?: string;
  id?: string;
  "aria-label"?: string;
  className?: string;
}) {
  return (
    <Select value={value} onValueChange={onChange}>
      <SelectTrigger id={id} aria-label={ariaLabel} className={className}>
        <SelectValue />
      </SelectTrigger>
      <SelectContent>
        {allValue !== undefined && <SelectItem value={allValue}>All Stores</SelectItem>}
        {stores.map((store) => (
          <SelectItem key={String(store.id)} value={String(store.id)}>
            {String(store.name ?? store.id)}
          </SelectItem>
        ))}
      </SelectContent>
    </Select>
  );
}
