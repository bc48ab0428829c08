"use client";

/** The signed-in user's own PIN and auto-lock time, on the "Security" settings tab. */
import { KeyRoundIcon, TimerIcon } from "lucide-react";
import { useEffect, useId, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { Button, Input, Label, ResponsiveModal, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui";
import { useAutoLockStore } from "./auto-lock";
import { useAuth } from "./session/auth-provider";
import { updateUserAutoLockDuration } from "./users";

export const AUTO_LOCK_CHOICES: readonly { minutes: number; label: string }[] = [
  { minutes: 0, label: "Off" },
  { minutes: 1, label: "1 Minute" },
  { minutes: 5, label: "5 Minutes" },
  { minutes: 15, label: "15 Minutes" },
  { minutes: 30, label: "30 Minutes" },
];
const FALLBACK_MINUTES = 5;

/** What the tab needs of the settings accessor. */
export interface SecurityFields {
  currentPin: string;
  setCurrentPin(pin: string): void;
  newPin: string;
  setNewPin(pin: string): void;
  confirmPin: string;
  setConfirmPin(pin: string): void;
  handleUpdateSecurity(): Promise<boolean>;
}

const digits = (value: string) => value.replace(/\D/g, "").slice(0, 4);

function PinDialog({ open, onClose, fields }: { open: boolean; onClose(): void; fields: SecurityFields }) {
  const ids = useId();
  const [saving, setSaving] = useState(false);
  async function submit(event: FormEvent) {
    event.preventDefault();
    if (fields.newPin.length > 0 && fields.newPin.length < 4) {
      toast.error("PIN must be at least 4 digits");
      return;
    }
    setSaving(true);
    try {
      if (await fields.handleUpdateSecurity()) onClose();
    } finally {
      setSaving(false);
    }
  }
  const pinField = (name: string, label: string, value: string, set: (pin: string) => void) => (
    <div className="grid gap-2">
      <Label htmlFor={`${ids}-${name}`}>{label}</Label>
      <Input
        id={`${ids}-${name}`}
        type="password"
        inputMode="numeric"
        autoComplete={name === "current" ? "current-password" : "new-password"}
        maxLength={4}
        value={value}
        onChange={(event) => set(digits(event.target.value))}
      />
    </div>
  );
  return (
    <ResponsiveModal
      open={open}
      onOpenChange={(next) => (next ? undefined : onClose())}
      title="Update Login PIN"
      footer={
        <>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form={`${ids}-form`} disabled={saving}>
            Save New PIN
          </Button>
        </>
      }
    >
      <form id={`${ids}-form`} className="grid gap-4 p-1" noValidate onSubmit={submit}>
        {pinField("current", "Current PIN", fields.currentPin, fields.setCurrentPin)}
        {pinField("new", "New PIN", fields.newPin, fields.setNewPin)}
        {pinField("confirm", "Confirm New PIN", fields.confirmPin, fields.setConfirmPin)}
      </form>
    </ResponsiveModal>
  );
}

function saveToAccount(userId: string | undefined, minutes: number): void {
  if (!userId) return;
  updateUserAutoLockDuration(userId, minutes).catch((error) => console.error("Failed to save auto-lock duration to account", error));
}

function AutoLockChoice() {
  const ids = useId();
  const { user } = useAuth();
  const duration = useAutoLockStore((state) => state.duration);
  const setDuration = useAutoLockStore((state) => state.setDuration);
  const choose = (minutes: number) => {
    setDuration(minutes);
    saveToAccount(user?.id, minutes);
  };
  const known = AUTO_LOCK_CHOICES.some((choice) => choice.minutes === duration);
  useEffect(() => {
    if (known) return;
    setDuration(FALLBACK_MINUTES);
    saveToAccount(user?.id, FALLBACK_MINUTES);
  }, [known, setDuration, user?.id]);

  return (
    <div className="flex flex-wrap items-center justify-between gap-3">
      <div className="flex items-start gap-3">
        <TimerIcon className="mt-0.5 size-5 text-muted-foreground" aria-hidden="true" />
        <div>
          <Label htmlFor={`${ids}-lock`} className="font-medium">
            Auto-Lock Screen
          </Label>
          <p id={`${ids}-lock-help`} className="text-sm text-muted-foreground">
            Lock dashboard after a period of inactivity
          </p>
        </div>
      </div>
      <Select value={String(known ? duration : FALLBACK_MINUTES)} onValueChange={(value) => choose(Number(value))}>
        <SelectTrigger id={`${ids}-lock`} aria-describedby={`${ids}-lock-help`} className="w-40">
          <SelectValue />
        </SelectTrigger>
        <SelectContent>
          {AUTO_LOCK_CHOICES.map((choice) => (
            <SelectItem key={choice.minutes} value={String(choice.minutes)}>
              {choice.label}
            </SelectItem>
          ))}
        </SelectContent>
      </Select>
    </div>
  );
}

/** The user's own PIN and auto-lock card of the "Security" tab. */
export function SecuritySettings(fields: SecurityFields) {
  const [pinOpen, setPinOpen] = useState(false);
  const closePin = () => {
    setPinOpen(false);
    fields.setCurrentPin("");
    fields.setNewPin("");
    fields.setConfirmPin("");
  };
  return (
    <section aria-labelledby="security-heading" className="flex flex-col gap-4 rounded-xl border p-6">
      <div>
        <h2 id="security-heading" className="text-base font-semibold">
          Security Settings
        </h2>
        <p className="text-sm text-muted-foreground">Protect your account and session.</p>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-start gap-3">
          <KeyRoundIcon className="mt-0.5 size-5 text-muted-foreground" aria-hidden="true" />
          <div>
            <p className="font-medium">Login PIN</p>
            <p className="text-sm text-muted-foreground">Your 4-digit PIN used to unlock the POS and dashboard</p>
          </div>
        </div>
        <Button variant="outline" onClick={() => setPinOpen(true)}>
          Change PIN
        </Button>
      </div>
      <AutoLockChoice />
      <PinDialog open={pinOpen} onClose={closePin} fields={fields} />
    </section>
  );
}
