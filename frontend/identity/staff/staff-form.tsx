"use client";

/** The add and edit dialog of a staff account, held to what the editor may grant. */
import { useId, useMemo, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { toastTiming } from "@/foundation/ui/toast";
import {
  Button,
  Input,
  Label,
  ResponsiveModal,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
} from "@/foundation/ui";
import { useOwnGrantScope, usePermissionGroups } from "../permissions/use-permissions";
import { useStore } from "../store/store-provider";
import { ACCOUNT_OUT_OF_SCOPE_TITLE, GROUP_OUT_OF_SCOPE_MESSAGE, grantableGroups, mayChangeAccountAccess } from "./staff-grants";
import type { StaffRow } from "./staff-records";
import { StoreChoice } from "./store-choice";
import { useMutateUser } from "./use-staff";

const GROUP_HELP =
  "The Group decides exactly what this staff member can do. The built-in groups (Admin, Manager, Specialist, Sales Staff, Auditor) match how those roles have always worked. To change what a group can do, or to build your own, go to Settings → Staff → Roles & Permissions.";
const PIN_CHANGED_NOTE =
  "PIN changed. Restart the app (or refresh the tab, if using it in a browser) on that person's device to apply it right away.";

interface FormValues {
  first_name: string;
  last_name: string;
  username: string;
  email: string;
  pin: string;
  role: string;
  store_id: string;
  permission_group_id: string;
}

function startValues(user: StaffRow | null, activeStoreId: string | null): FormValues {
  return {
    first_name: user?.first_name ?? "",
    last_name: user?.last_name ?? "",
    username: user?.username ?? "",
    email: user?.email ?? "",
    pin: "",
    role: user?.role ?? "sales_staff",
    store_id: user?.store_id ?? activeStoreId ?? "",
    permission_group_id: user?.permission_group_id ?? "",
  };
}

/** The first failed check of the form, in the order staff are told about them. */
export function staffFormError(values: Pick<FormValues, "first_name" | "last_name" | "username" | "permission_group_id" | "pin">, editing: boolean): string | null {
  if (!values.first_name.trim() || !values.last_name.trim() || !values.username.trim()) return "Please fill in all required fields";
  if (!values.permission_group_id) return "Please select a Group for this staff member";
  if (editing ? values.pin !== "" && values.pin.length !== 4 : values.pin.length !== 4) return "PIN must be at least 4 digits";
  return null;
}

const SCOPE_REFUSALS = new Set([ACCOUNT_OUT_OF_SCOPE_TITLE, GROUP_OUT_OF_SCOPE_MESSAGE]);

function failureText(error: unknown, editing: boolean): string {
  const message = error instanceof Error ? error.message : String(error ?? "");
  if (message.includes("UNIQUE")) return "Username already exists";
  if (SCOPE_REFUSALS.has(message)) return message;
  return editing ? "Failed to update staff account" : "Failed to create staff account";
}

export interface StaffFormProps {
  open: boolean;
  /** The account being edited, or null to add one. */
  user: StaffRow | null;
  onClose(): void;
}

export function StaffForm({ open, user, onClose }: StaffFormProps) {
  const ids = useId();
  const { activeStoreId, availableStores } = useStore();
  const { groups } = usePermissionGroups();
  const scope = useOwnGrantScope();
  const { create, update } = useMutateUser();
  const [values, setValues] = useState<FormValues>(() => startValues(user, activeStoreId));
  const [shownFor, setShownFor] = useState<string | null | undefined>(undefined);
  const editing = user !== null;
  const severalStores = availableStores.length > 1;
  const saving = create.isPending || update.isPending;

  // The form starts again from the account each time the dialog opens.
  const openedFor = open ? (user?.id ?? null) : undefined;
  if (openedFor !== shownFor) {
    setShownFor(openedFor);
    if (open) setValues(startValues(user, activeStoreId));
  }

  const accessLocked = editing && !mayChangeAccountAccess(scope, user, groups);
  const offered = useMemo(() => {
    const allowed = grantableGroups(scope, groups);
    const current = groups.find((group) => group.id === user?.permission_group_id);
    return current && !allowed.includes(current) ? [current, ...allowed] : allowed;
  }, [scope, groups, user?.permission_group_id]);

  const set = (patch: Partial<FormValues>) => setValues((current) => ({ ...current, ...patch }));
  const chooseGroup = (id: string) => {
    const group = groups.find((candidate) => candidate.id === id);
    set({ permission_group_id: id, role: group?.based_on_role ?? values.role });
  };

  async function submit(event: FormEvent) {
    event.preventDefault();
    const problem = staffFormError(values, editing);
    if (problem) {
      toast.error(problem);
      return;
    }
    const fields = {
      first_name: values.first_name.trim(),
      last_name: values.last_name.trim(),
      username: values.username.trim(),
      // The e-mail column is unique: an empty one is stored as none, never as empty text.
      email: values.email.trim() || null,
      role: values.role,
      permission_group_id: values.permission_group_id,
    };
    try {
      if (user) {
        await update.mutateAsync({
          id: user.id,
          patch: { ...fields, store_id: severalStores ? values.store_id || null : undefined, pin: values.pin || undefined },
        });
        if (values.pin) toast.success("Staff account updated successfully", { description: PIN_CHANGED_NOTE, ...toastTiming(8000) });
        else toast.success("Staff account updated successfully");
      } else {
        await create.mutateAsync({ ...fields, pin: values.pin, store_id: values.store_id || activeStoreId || null });
        toast.success("Staff account created successfully");
      }
      onClose();
    } catch (error) {
      console.error("Failed to save staff account", error);
      toast.error(failureText(error, editing));
    }
  }

  const lockTitle = accessLocked ? ACCOUNT_OUT_OF_SCOPE_TITLE : undefined;
  const field = (name: keyof FormValues) => `${ids}-${name}`;
  return (
    <ResponsiveModal
      open={open}
      onOpenChange={(next) => (next ? undefined : onClose())}
      title={editing ? "Edit Staff Member" : "Add New Staff Member"}
      description={editing ? "Update sub-account details and permissions." : "Create a sub-account with specific permissions."}
      className="sm:max-w-lg"
      footer={
        <>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form={`${ids}-form`} disabled={saving}>
            {saving ? (editing ? "Saving..." : "Creating...") : editing ? "Save Changes" : "Create Account"}
          </Button>
        </>
      }
    >
      <form id={`${ids}-form`} className="grid gap-4 overflow-y-auto p-1" noValidate onSubmit={submit}>
        <div className="grid grid-cols-2 gap-4">
          <div className="grid gap-2">
            <Label htmlFor={field("first_name")}>First Name *</Label>
            <Input id={field("first_name")} value={values.first_name} onChange={(event) => set({ first_name: event.target.value })} />
          </div>
          <div className="grid gap-2">
            <Label htmlFor={field("last_name")}>Last Name *</Label>
            <Input id={field("last_name")} value={values.last_name} onChange={(event) => set({ last_name: event.target.value })} />
          </div>
        </div>
        <div className="grid gap-2">
          <Label htmlFor={field("username")}>Username *</Label>
          <Input
            id={field("username")}
            autoComplete="off"
            value={values.username}
            onChange={(event) => set({ username: event.target.value.toLowerCase() })}
          />
        </div>
        <div className="grid gap-2" title={lockTitle}>
          <Label htmlFor={field("pin")}>{editing ? "New Login PIN" : "Login PIN *"}</Label>
          <Input
            id={field("pin")}
            type="password"
            inputMode="numeric"
            autoComplete="new-password"
            maxLength={4}
            disabled={accessLocked}
            placeholder={editing ? "Leave blank to keep existing PIN" : undefined}
            value={values.pin}
            onChange={(event) => set({ pin: event.target.value.replace(/\D/g, "").slice(0, 4) })}
          />
        </div>
        <div className="grid gap-2">
          <Label htmlFor={field("email")}>Email (Optional)</Label>
          <Input id={field("email")} type="email" value={values.email} onChange={(event) => set({ email: event.target.value })} />
        </div>
        <div className="grid gap-2" title={lockTitle}>
          <Label htmlFor={field("permission_group_id")}>Group *</Label>
          <Select value={values.permission_group_id} onValueChange={chooseGroup} disabled={accessLocked}>
            <SelectTrigger id={field("permission_group_id")} aria-describedby={`${ids}-group-help`}>
              <SelectValue placeholder="Select group" />
            </SelectTrigger>
            <SelectContent>
              {offered.map((group) => (
                <SelectItem key={group.id} value={group.id}>
                  {group.name}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <p id={`${ids}-group-help`} className="text-xs text-muted-foreground">
            {GROUP_HELP}
          </p>
        </div>
        {severalStores && (
          <div className="grid gap-2">
            <Label htmlFor={field("store_id")}>Assigned Store</Label>
            <StoreChoice id={field("store_id")} stores={availableStores} value={values.store_id} onChange={(storeId) => set({ store_id: storeId })} />
          </div>
        )}
      </form>
    </ResponsiveModal>
  );
}
