"use client";

import { useId, useState, type FormEvent, type ReactNode } from "react";
import { toast } from "sonner";
import { Button } from "@/foundation/ui/button";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { PIN_LENGTH, PinBoxes } from "../lock-screen/pin-boxes";
import { ChoiceField } from "./choice-field";
import type { LocalAdministrator } from "./local-admin";
import { STORE_TYPES, type NewBusinessDetails } from "./new-business";
import type { LocalStore } from "./setup-sync";
import { StepHeading } from "./step-heading";

const MIN_PHONE_LENGTH = 10;
const MIN_PASSWORD_LENGTH = 8;

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children}
    </div>
  );
}

const NEW_SHOP = "new";

interface RegisterStepProps {
  busy: boolean;
  /** The device is linked already and only needs its local administrator. */
  linked: boolean;
  localStores: LocalStore[];
  onRegister(details: NewBusinessDetails): Promise<void>;
  onRegisterLocalAdmin(admin: Omit<LocalAdministrator, "email">): Promise<void>;
}

/**
 * "Create Your Business": the cloud account, its store and the first administrator's PIN; or, on a
 * linked device whose cloud holds no staff, "Cloud Setup": only the local administrator and the shop.
 */
export function RegisterStep({ busy, linked, localStores, onRegister, onRegisterLocalAdmin }: RegisterStepProps) {
  const id = useId();
  const [form, setForm] = useState({
    storeName: "",
    storeType: "pharmacy",
    email: "",
    phone: "",
    password: "",
    confirmPassword: "",
    firstName: "",
    lastName: "",
    username: "",
  });
  const [pin, setPin] = useState("");
  const [mismatch, setMismatch] = useState(false);
  const [shop, setShop] = useState(NEW_SHOP);
  const existingShop = linked ? localStores.find((store) => store.id === shop) : undefined;
  const set = (field: keyof typeof form) => (value: string) => setForm((current) => ({ ...current, [field]: value }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    if (pin.length < PIN_LENGTH) {
      toast.error("Please enter a complete 4-digit PIN");
      return;
    }
    if (linked) {
      await onRegisterLocalAdmin({
        existingStoreId: existingShop?.id ?? null,
        storeName: (existingShop ? (existingShop.name ?? "") : form.storeName).trim(),
        firstName: form.firstName.trim(),
        lastName: form.lastName.trim(),
        username: form.username.trim().toLowerCase(),
        pin,
      });
      return;
    }
    if (form.password !== form.confirmPassword) {
      setMismatch(true);
      return;
    }
    setMismatch(false);
    await onRegister({
      storeName: form.storeName.trim(),
      storeType: form.storeType,
      email: form.email.trim().toLowerCase(),
      phone: form.phone.trim(),
      password: form.password,
      firstName: form.firstName.trim(),
      lastName: form.lastName.trim(),
      username: form.username.trim().toLowerCase(),
      pin,
    });
  };

  const text = (field: keyof typeof form, label: string, props: Record<string, unknown> = {}) => (
    <Field id={`${id}-${field}`} label={label}>
      <Input id={`${id}-${field}`} required value={form[field]} onChange={(event) => set(field)(event.target.value)} {...props} />
    </Field>
  );

  return (
    <form onSubmit={submit} className="flex flex-col gap-4">
      {linked ? (
        <>
          <StepHeading title="Cloud Setup" description="Account linked! Now create your local master login." />
          {localStores.length > 0 && (
            <ChoiceField
              id={`${id}-shop`}
              label="Assign to Shop"
              value={shop}
              onChange={setShop}
              options={[
                { value: NEW_SHOP, label: "+ Create New Shop Profile" },
                ...localStores.map((store) => ({ value: store.id, label: `Use Existing: ${store.name ?? ""}` })),
              ]}
            />
          )}
          {existingShop ? (
            <Field id={`${id}-storeName`} label="Shop Name (Selected)">
              <Input id={`${id}-storeName`} value={existingShop.name ?? ""} readOnly />
            </Field>
          ) : (
            text("storeName", "Shop Name", { autoComplete: "organization" })
          )}
        </>
      ) : (
        <>
          <StepHeading title="Create Your Business" description="Requires internet. Creates your Kelvora cloud account and store" />
          {text("storeName", "Store Name", { placeholder: "New Store", autoComplete: "organization" })}
          <ChoiceField id={`${id}-storeType`} label="Store Type" value={form.storeType} onChange={set("storeType")} options={STORE_TYPES} />
          {text("email", "Email Address", {
            type: "email",
            autoComplete: "email",
            onChange: (event: { target: { value: string } }) => set("email")(event.target.value.toLowerCase()),
          })}
          {text("phone", "Phone Number", { type: "tel", autoComplete: "tel", minLength: MIN_PHONE_LENGTH })}
          <div className="grid gap-4 sm:grid-cols-2">
            {text("password", "Password", { type: "password", autoComplete: "new-password", minLength: MIN_PASSWORD_LENGTH })}
            {text("confirmPassword", "Confirm Password", { type: "password", autoComplete: "new-password", minLength: MIN_PASSWORD_LENGTH })}
          </div>
          {mismatch && (
            <p role="alert" className="text-sm text-destructive">
              Passwords do not match
            </p>
          )}
        </>
      )}
      <div className="grid gap-4 sm:grid-cols-2">
        {text("firstName", "First Name", { autoComplete: "given-name" })}
        {text("lastName", "Last Name", { autoComplete: "family-name" })}
      </div>
      {text("username", "Username", {
        autoComplete: "username",
        onChange: (event: { target: { value: string } }) => set("username")(event.target.value.toLowerCase()),
      })}
      <div className="flex flex-col gap-1.5">
        <Label id={`${id}-pin`}>Secure PIN</Label>
        <PinBoxes aria-labelledby={`${id}-pin`} value={pin} onChange={setPin} />
      </div>
      <Button type="submit" size="lg" disabled={busy}>
        Complete Setup
      </Button>
    </form>
  );
}
