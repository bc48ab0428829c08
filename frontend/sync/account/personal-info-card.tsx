"use client";

/** "Personal Information": the cloud profile's name and phone, editable; username and e-mail shown. */
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useId, useState, type ChangeEvent, type ComponentProps, type FormEvent } from "react";
import { toast } from "sonner";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { apiClient } from "../api-client";
import type { CloudProfile } from "../cloud-types";
import { useCloudAccount } from "./cloud-account-context";

interface EditableFields {
  first_name: string;
  last_name: string;
  phone: string;
}

const fieldsOf = (profile: CloudProfile | undefined): EditableFields => ({
  first_name: profile?.first_name ?? "",
  last_name: profile?.last_name ?? "",
  phone: profile?.phone ?? "",
});

function Field({ label, hint, ...input }: { label: string; hint?: string } & ComponentProps<typeof Input>) {
  const id = useId();
  const hintId = useId();
  return (
    <div className="grid gap-2">
      <Label htmlFor={id}>{label}</Label>
      <Input id={id} aria-describedby={hint ? hintId : undefined} {...input} />
      {hint && (
        <p id={hintId} className="text-xs text-muted-foreground">
          {hint}
        </p>
      )}
    </div>
  );
}

export function PersonalInfoCard() {
  const { user } = useCloudAccount();
  const queryClient = useQueryClient();
  const profileKey = queryKeys.account.currentUser();
  const profile = useQuery({ queryKey: profileKey.queryKey, meta: profileKey.meta, queryFn: () => apiClient.getProfile() });
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);
  const [fields, setFields] = useState<EditableFields>(() => fieldsOf(profile.data));

  useEffect(() => {
    if (!editing) setFields(fieldsOf(profile.data));
  }, [profile.data, editing]);

  const set = (name: keyof EditableFields) => (event: ChangeEvent<HTMLInputElement>) =>
    setFields((current) => ({ ...current, [name]: event.target.value }));

  const save = async (event: FormEvent) => {
    event.preventDefault();
    setSaving(true);
    try {
      const phone = fields.phone.trim();
      await apiClient.updateProfile({ first_name: fields.first_name.trim(), last_name: fields.last_name.trim(), phone: phone === "" ? null : phone });
      toast.success("Profile updated successfully");
      setEditing(false);
      await queryClient.invalidateQueries({ queryKey: profileKey.queryKey });
    } catch (error) {
      toast.error((error instanceof Error && error.message) || "Failed to update profile");
    } finally {
      setSaving(false);
    }
  };

  const cancel = () => {
    setFields(fieldsOf(profile.data));
    setEditing(false);
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Personal Information</CardTitle>
        <CardDescription>Your name and contact details.</CardDescription>
      </CardHeader>
      <CardContent>
        {profile.isError ? (
          <p className="text-sm text-destructive">Failed to load your account details. Check your connection and try again.</p>
        ) : (
          <form onSubmit={save} className="grid gap-4 sm:grid-cols-2">
            <Field label="First Name" value={fields.first_name} onChange={set("first_name")} readOnly={!editing} disabled={saving} />
            <Field label="Last Name" value={fields.last_name} onChange={set("last_name")} readOnly={!editing} disabled={saving} />
            <Field label="Phone" type="tel" value={fields.phone} onChange={set("phone")} readOnly={!editing} disabled={saving} />
            <Field label="Username" hint="Used to sign in on tills." value={profile.data?.username ?? user?.username ?? ""} readOnly />
            <Field label="Email" hint="Emails cannot be changed." value={profile.data?.email ?? user?.email ?? ""} readOnly />
            <div className="flex gap-2 sm:col-span-2">
              {editing ? (
                <>
                  {/* Keyed apart from "Edit": the click that starts editing must not land on a submit button. */}
                  <Button key="save" type="submit" disabled={saving}>
                    Save Changes
                  </Button>
                  <Button type="button" variant="outline" onClick={cancel} disabled={saving}>
                    Cancel
                  </Button>
                </>
              ) : (
                <Button key="edit" type="button" variant="outline" onClick={() => setEditing(true)} disabled={profile.isPending}>
                  Edit
                </Button>
              )}
            </div>
          </form>
        )}
      </CardContent>
    </Card>
  );
}
