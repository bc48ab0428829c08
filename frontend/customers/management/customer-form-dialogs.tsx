"use client";

/** The add and edit dialogs of the customers page. A failed save keeps the dialog open with what was typed. */
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import {
  Button,
  DatePickerInput,
  Input,
  Label,
  ResponsiveModal,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/foundation/ui";
import type { CustomerFields } from "../customer-records";
import { useCreateCustomerMutation, useUpdateCustomerMutation } from "../use-customer-queries";
import type { CustomerView } from "./customer-view";

const thisYear = new Date().getFullYear();
const BIRTH_YEARS = { fromYear: thisYear - 120, toYear: thisYear };

interface ContactForm {
  first_name: string;
  last_name: string;
  email: string;
  phone: string;
  address: string;
  date_of_birth: string;
}

interface NewCustomerForm extends ContactForm {
  gender: string;
  allergies: string;
  medical_conditions: string;
}

const EMPTY: NewCustomerForm = {
  first_name: "",
  last_name: "",
  email: "",
  phone: "",
  address: "",
  date_of_birth: "",
  gender: "",
  allergies: "",
  medical_conditions: "",
};

function Field({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="grid gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children}
    </div>
  );
}

/** The six contact fields both dialogs share. */
function ContactFields<T extends ContactForm>({ prefix, form, set }: { prefix: string; form: T; set: (key: keyof ContactForm, value: string) => void }) {
  return (
    <>
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id={`${prefix}-first-name`} label="First Name *">
          <Input id={`${prefix}-first-name`} required value={form.first_name} onChange={(e) => set("first_name", e.target.value)} />
        </Field>
        <Field id={`${prefix}-last-name`} label="Last Name">
          <Input id={`${prefix}-last-name`} value={form.last_name} onChange={(e) => set("last_name", e.target.value)} />
        </Field>
      </div>
      <Field id={`${prefix}-email`} label="Email">
        <Input id={`${prefix}-email`} type="email" value={form.email} onChange={(e) => set("email", e.target.value)} />
      </Field>
      <Field id={`${prefix}-phone`} label="Phone Number">
        <Input id={`${prefix}-phone`} type="tel" placeholder="+234..." value={form.phone} onChange={(e) => set("phone", e.target.value)} />
      </Field>
      <Field id={`${prefix}-address`} label="Address">
        <Input id={`${prefix}-address`} placeholder="123 Main St..." value={form.address} onChange={(e) => set("address", e.target.value)} />
      </Field>
      <div className="grid gap-1.5">
        <Label>Date of Birth</Label>
        <DatePickerInput aria-label="Date of Birth" value={form.date_of_birth} onChange={(value) => set("date_of_birth", value)} disableFuture {...BIRTH_YEARS} />
      </div>
    </>
  );
}

/** The dialogs' form; its submit buttons sit in the dialog footer and name it by id. */
function CustomerForm({ onSubmit, children }: { onSubmit: () => Promise<void>; children: ReactNode }) {
  return (
    <form
      id="customer-form"
      className="grid gap-4 px-0.5 pb-1"
      onSubmit={(event) => {
        event.preventDefault();
        void onSubmit();
      }}
    >
      {children}
    </form>
  );
}

function DialogButtons({ saving, label, onCancel }: { saving: boolean; label: string; onCancel: () => void }) {
  return (
    <>
      <Button type="button" variant="outline" disabled={saving} onClick={onCancel}>
        Cancel
      </Button>
      <Button type="submit" form="customer-form" disabled={saving}>
        {saving ? "Saving..." : label}
      </Button>
    </>
  );
}

export function AddCustomerDialog({ open, onClose, onCreated }: { open: boolean; onClose: () => void; onCreated: (id: string) => void }) {
  const create = useCreateCustomerMutation();
  const [form, setForm] = useState<NewCustomerForm>(EMPTY);
  const set = (key: keyof NewCustomerForm, value: string) => setForm((current) => ({ ...current, [key]: value }));
  const close = () => {
    if (create.isPending) return;
    setForm(EMPTY);
    onClose();
  };

  const save = async () => {
    if (form.first_name.trim() === "") return;
    try {
      const row = await create.mutateAsync({ ...form } satisfies CustomerFields);
      toast.success("Customer added successfully");
      setForm(EMPTY);
      onClose();
      onCreated(String(row.id));
    } catch (error) {
      console.error("Failed to create customer", error);
      toast.error("Failed to create customer locally");
    }
  };

  return (
    <ResponsiveModal
      open={open}
      onOpenChange={(next) => !next && close()}
      title="Add New Customer"
      footer={<DialogButtons saving={create.isPending} label="Save Customer" onCancel={close} />}
    >
      <CustomerForm onSubmit={save}>
        <ContactFields prefix="new-customer" form={form} set={set} />
        <div className="grid gap-1.5">
          <Label id="new-customer-gender-label">Gender</Label>
          <Select value={form.gender} onValueChange={(value) => set("gender", value)}>
            <SelectTrigger aria-labelledby="new-customer-gender-label">
              <SelectValue placeholder="Select Gender" />
            </SelectTrigger>
            <SelectContent>
              <SelectItem value="male">Male</SelectItem>
              <SelectItem value="female">Female</SelectItem>
              <SelectItem value="other">Other</SelectItem>
            </SelectContent>
          </Select>
        </div>
        <fieldset className="grid gap-4">
          <legend className="mb-2 text-sm font-semibold">Medical Information</legend>
          <Field id="new-customer-allergies" label="Allergies (Optional)">
            <Input id="new-customer-allergies" placeholder="e.g. Penicillin, Peanuts" value={form.allergies} onChange={(e) => set("allergies", e.target.value)} />
          </Field>
          <Field id="new-customer-conditions" label="Pre-existing Conditions (Optional)">
            <Input id="new-customer-conditions" placeholder="e.g. Asthma, Diabetes" value={form.medical_conditions} onChange={(e) => set("medical_conditions", e.target.value)} />
          </Field>
        </fieldset>
      </CustomerForm>
    </ResponsiveModal>
  );
}

function contactFormOf(customer: CustomerView): ContactForm {
  return {
    first_name: customer.firstName,
    last_name: customer.lastName,
    email: customer.email,
    phone: customer.phone,
    address: customer.address,
    date_of_birth: customer.birthday?.slice(0, 10) ?? "",
  };
}

/** Edits the six contact fields; gender and the medical notes keep their stored values. */
export function EditCustomerDialog({ customer, onClose }: { customer: CustomerView | null; onClose: () => void }) {
  const updateCustomer = useUpdateCustomerMutation();
  const [form, setForm] = useState<ContactForm | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  if ((customer?.id ?? null) !== editing) {
    setEditing(customer?.id ?? null);
    setForm(customer ? contactFormOf(customer) : null);
  }
  const set = (key: keyof ContactForm, value: string) => setForm((current) => (current ? { ...current, [key]: value } : current));
  const close = () => !updateCustomer.isPending && onClose();

  const save = async () => {
    if (!customer || !form || form.first_name.trim() === "") return;
    try {
      await updateCustomer.mutateAsync({ id: customer.id, payload: form });
      toast.success("Customer updated successfully");
      onClose();
    } catch (error) {
      console.error("Failed to update customer", error);
      toast.error("Failed to update customer");
    }
  };

  return (
    <ResponsiveModal
      open={customer !== null}
      onOpenChange={(next) => !next && close()}
      title="Edit Customer"
      description="Update the customer's details below."
      footer={<DialogButtons saving={updateCustomer.isPending} label="Save Changes" onCancel={close} />}
    >
      {form ? (
        <CustomerForm onSubmit={save}>
          <ContactFields prefix="edit-customer" form={form} set={set} />
        </CustomerForm>
      ) : null}
    </ResponsiveModal>
  );
}
