"use client";

/** The pieces the settings tabs are built of: titled cards, editable cards, switch rows and values. */
import { LoaderCircleIcon, PencilIcon, XIcon } from "lucide-react";
import { useId, useState, type ComponentProps, type ReactNode } from "react";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { Switch } from "@/foundation/ui/switch";

export interface SettingsCardProps {
  title: string;
  description?: ReactNode;
  /** Buttons at the card header's end (the pencil of an editable card). */
  actions?: ReactNode;
  id?: string;
  className?: string;
  children: ReactNode;
}

export function SettingsCard({ title, description, actions, id, className, children }: SettingsCardProps) {
  const headingId = useId();
  return (
    <Card id={id} aria-labelledby={headingId} role="region" className={className}>
      <CardHeader className="flex items-start justify-between gap-4">
        <div className="flex flex-col gap-1.5">
          <CardTitle>
            <h2 id={headingId} className="text-base">
              {title}
            </h2>
          </CardTitle>
          {description && <CardDescription>{description}</CardDescription>}
        </div>
        {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
      </CardHeader>
      <CardContent className="flex flex-col gap-4">{children}</CardContent>
    </Card>
  );
}

export interface SettingSwitchProps {
  id?: string;
  label: string;
  description?: string;
  checked: boolean;
  disabled?: boolean;
  onCheckedChange(checked: boolean): void;
  className?: string;
}

export function SettingSwitch({ id, label, description, checked, disabled, onCheckedChange, className }: SettingSwitchProps) {
  const generated = useId();
  const switchId = id ?? generated;
  const descriptionId = `${switchId}-description`;
  return (
    <div className={cn("flex items-center justify-between gap-4", className)}>
      <div className="flex flex-col gap-1">
        <label htmlFor={switchId} className="text-sm font-medium">
          {label}
        </label>
        {description && (
          <p id={descriptionId} className="text-sm text-muted-foreground">
            {description}
          </p>
        )}
      </div>
      <Switch
        id={switchId}
        checked={checked}
        disabled={disabled}
        onCheckedChange={onCheckedChange}
        aria-describedby={description ? descriptionId : undefined}
      />
    </div>
  );
}

export interface EditableSettingsCardProps extends Omit<SettingsCardProps, "actions" | "children"> {
  saveLabel: string;
  /** Saves the form; editing ends when it answers true. */
  onSave(): Promise<boolean>;
  view: ReactNode;
  edit: ReactNode;
}

/**
 * A card read-only until its pencil is pressed. The save button saves and ends editing; the cross
 * ends it without saving (the edits stay in the form until it is set again from the store).
 */
export function EditableSettingsCard({ title, saveLabel, onSave, view, edit, ...card }: EditableSettingsCardProps) {
  const [editing, setEditing] = useState(false);
  const [saving, setSaving] = useState(false);
  const save = async () => {
    setSaving(true);
    try {
      if (await onSave()) setEditing(false);
    } finally {
      setSaving(false);
    }
  };
  return (
    <SettingsCard
      {...card}
      title={title}
      actions={
        editing ? (
          <Button type="button" variant="ghost" size="icon" aria-label={`Stop editing ${title}`} title="Close without saving" onClick={() => setEditing(false)}>
            <XIcon aria-hidden="true" />
          </Button>
        ) : (
          <Button type="button" variant="ghost" size="icon" aria-label={`Edit ${title}`} title="Edit" onClick={() => setEditing(true)}>
            <PencilIcon aria-hidden="true" />
          </Button>
        )
      }
    >
      {editing ? (
        <form
          className="flex flex-col gap-4"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          {edit}
          <div className="flex justify-end">
            <Button type="submit" disabled={saving}>
              {saving && <LoaderCircleIcon aria-hidden="true" className="animate-spin" />}
              {saveLabel}
            </Button>
          </div>
        </form>
      ) : (
        view
      )}
    </SettingsCard>
  );
}

/** A titled, described action inside a card: the text at the start, the control at the end. */
export function SettingsActionRow({ title, description, className, children }: { title: string; description: string; className?: string; children: ReactNode }) {
  return (
    <div className={cn("flex flex-col gap-3 sm:flex-row sm:items-center sm:justify-between", className)}>
      <div className="flex flex-col gap-1">
        <h3 className="text-sm font-medium">{title}</h3>
        <p className="text-sm text-muted-foreground">{description}</p>
      </div>
      <div className="shrink-0">{children}</div>
    </div>
  );
}

/** One value of a card's read-only view: empty text reads "Not set". */
export function SettingValue({ label, value }: { label: string; value: ReactNode }) {
  const empty = value === null || value === undefined || value === "";
  return (
    <div className="flex flex-col gap-0.5">
      <dt className="text-xs font-medium text-muted-foreground">{label}</dt>
      <dd className={cn("text-sm break-words", empty && "text-muted-foreground italic")}>{empty ? "Not set" : value}</dd>
    </div>
  );
}

export const enabledText = (on: boolean) => (on ? "Enabled" : "Disabled");

export interface SettingTextFieldProps extends Omit<ComponentProps<"input">, "onChange" | "value"> {
  label: string;
  value: string;
  onValueChange(value: string): void;
  help?: string;
}

export function SettingTextField({ label, value, onValueChange, help, id, ...input }: SettingTextFieldProps) {
  const generated = useId();
  const fieldId = id ?? generated;
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={fieldId}>{label}</Label>
      <Input id={fieldId} value={value} onChange={(event) => onValueChange(event.target.value)} aria-describedby={help ? `${fieldId}-help` : undefined} {...input} />
      {help && (
        <p id={`${fieldId}-help`} className="text-xs text-muted-foreground">
          {help}
        </p>
      )}
    </div>
  );
}
