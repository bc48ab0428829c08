"use client";

/** The pieces every settings tab is built of: a titled card and a labelled switch row. */
import { useId, type ReactNode } from "react";
import { cn } from "@/foundation/format/cn";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "@/foundation/ui/card";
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
