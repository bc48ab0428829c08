"use client";

/** The store form: registers a new store of the account in the cloud, or edits one. */
import { useEffect, useId, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";
import { FLEET_STORE_TYPES, useSaveFleetStoreMutation, type FleetStoreType, type FleetStoreValues } from "./fleet-store-mutations";

export interface EditableFleetStore {
  id: string;
  name?: unknown;
  location?: unknown;
  address?: unknown;
  phone?: unknown;
  store_type?: unknown;
}

export interface FleetFormDialogProps {
  isOpen: boolean;
  onOpenChange(open: boolean): void;
  storeToEdit?: EditableFleetStore | null;
  activeStoreId?: string | null;
  onSuccess?(): void;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const capitalised = (type: string) => type.charAt(0).toUpperCase() + type.slice(1);

function startingValues(store: EditableFleetStore | null | undefined): FleetStoreValues {
  const type = text(store?.store_type) as FleetStoreType;
  return {
    name: text(store?.name),
    location: text(store?.location),
    address: text(store?.address),
    phone: text(store?.phone),
    store_type: FLEET_STORE_TYPES.includes(type) ? type : "pharmacy",
  };
}

export function FleetFormDialog({ isOpen, onOpenChange, storeToEdit, activeStoreId, onSuccess }: FleetFormDialogProps) {
  const editing = Boolean(storeToEdit);
  const [values, setValues] = useState<FleetStoreValues>(() => startingValues(storeToEdit));
  const save = useSaveFleetStoreMutation();
  const ids = { name: useId(), location: useId(), address: useId(), phone: useId(), type: useId() };

  useEffect(() => {
    if (isOpen) setValues(startingValues(storeToEdit));
  }, [isOpen, storeToEdit]);

  const set = (field: keyof FleetStoreValues) => (value: string) => setValues((current) => ({ ...current, [field]: value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (save.isPending) return;
    if (!values.name.trim()) {
      toast.error("Store name is required");
      return;
    }
    try {
      await save.mutateAsync({ values, storeId: storeToEdit?.id ?? null, activeStoreId });
      toast.success(editing ? "Store details updated successfully" : "New store registered successfully");
      onSuccess?.();
      onOpenChange(false);
    } catch (error) {
      toast.error(error instanceof Error && error.message ? error.message : "Failed to save store");
    }
  };

  const field = (key: "name" | "location" | "address" | "phone", label: string, extra: { required?: boolean; type?: string } = {}) => (
    <div className="grid gap-2">
      <Label htmlFor={ids[key]}>{label}</Label>
      <Input
        id={ids[key]}
        type={extra.type ?? "text"}
        aria-required={extra.required || undefined}
        value={values[key]}
        onChange={(event) => set(key)(event.target.value)}
        disabled={save.isPending}
      />
    </div>
  );

  return (
    <Dialog open={isOpen} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-lg">
        <form onSubmit={submit} className="grid gap-4" noValidate>
          <DialogHeader>
            <DialogTitle>{editing ? "Edit Store Details" : "Register New Store"}</DialogTitle>
            <DialogDescription>
              {editing ? "Update the information for this store location." : "Expand your fleet by adding a new store instance."}
            </DialogDescription>
          </DialogHeader>
          {field("name", "Store Name", { required: true })}
          <div className="grid gap-4 sm:grid-cols-2">
            {field("location", "Location")}
            {field("phone", "Phone", { type: "tel" })}
          </div>
          {field("address", "Address")}
          <div className="grid gap-2">
            <Label htmlFor={ids.type}>Store Type</Label>
            <Select value={values.store_type} onValueChange={set("store_type")} disabled={save.isPending}>
              <SelectTrigger id={ids.type} className="w-full">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {FLEET_STORE_TYPES.map((type) => (
                  <SelectItem key={type} value={type}>
                    {capitalised(type)}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => onOpenChange(false)} disabled={save.isPending}>
              Cancel
            </Button>
            <Button type="submit" disabled={save.isPending}>
              {editing ? "Save Changes" : "Register Store"}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
