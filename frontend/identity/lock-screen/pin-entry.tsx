"use client";

import { useEffect, useRef, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { getUserInitials } from "@/foundation/format/helpers";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { InputOTP, InputOTPGroup, InputOTPSlot } from "@/foundation/ui/input-otp";
import { useIsTouchDevice } from "@/foundation/ui/use-media-query";
import { checkLoginLockout, formatLockoutRemaining } from "../lockout";
import type { RecentUser } from "../session-storage";
import { PinPad } from "./pin-pad";

const PIN_LENGTH = 4;
/** Long enough for the busy state to be drawn before bcrypt takes the thread. */
const BUSY_PAINT_MS = 75;
const ERROR_FLASH_MS = 500;

interface PinEntryProps {
  user: RecentUser;
  accent: string;
  login(identifier: string, pin: string): Promise<boolean>;
  onSuccess(): void;
  onBack(): void;
}

function lockoutDeadline(username: string): number | null {
  const { locked, remainingMs } = checkLoginLockout(username);
  return locked ? Date.now() + remainingMs : null;
}

/** The chosen user's PIN: four digit boxes (and a keypad on touch screens); the 4th digit submits. */
export function PinEntry({ user, accent, login, onSuccess, onBack }: PinEntryProps) {
  const isTouch = useIsTouchDevice();
  const [pin, setPin] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState(false);
  const [deadline, setDeadline] = useState<number | null>(() => lockoutDeadline(user.username));
  const [now, setNow] = useState(() => Date.now());
  const [forgotOpen, setForgotOpen] = useState(false);
  const submitting = useRef(false);
  const field = useRef<HTMLInputElement>(null);
  const lockedOut = deadline !== null && deadline > now;

  useEffect(() => {
    if (deadline === null) return;
    const tick = window.setInterval(() => {
      const current = Date.now();
      setNow(current);
      if (current >= deadline) setDeadline(null);
    }, 1000);
    return () => window.clearInterval(tick);
  }, [deadline]);

  useEffect(() => {
    if (!lockedOut && !busy) field.current?.focus();
  }, [lockedOut, busy]);

  const flashError = () => {
    setError(true);
    window.setTimeout(() => setError(false), ERROR_FLASH_MS);
  };

  const submit = async (value: string) => {
    if (submitting.current || lockoutDeadline(user.username) !== null) return;
    submitting.current = true;
    setBusy(true);
    try {
      await new Promise((resolve) => setTimeout(resolve, BUSY_PAINT_MS));
      let signedIn: boolean;
      try {
        signedIn = await login(user.username, value);
      } catch (thrown) {
        const locked = lockoutDeadline(user.username);
        if (locked !== null) {
          setDeadline(locked);
          setNow(Date.now());
        } else {
          console.error(thrown);
          toast.error(thrown instanceof Error && thrown.message ? thrown.message : "Login failed. Please try again.");
        }
        setPin("");
        return;
      }
      if (signedIn) {
        toast.success(`Welcome back, ${user.first_name}!`);
        onSuccess();
        return;
      }
      setPin("");
      flashError();
      const locked = lockoutDeadline(user.username);
      if (locked !== null) {
        setDeadline(locked);
        setNow(Date.now());
      } else {
        toast.error("Invalid PIN. Please try again.");
      }
    } finally {
      submitting.current = false;
      setBusy(false);
    }
  };

  const change = (value: string) => {
    if (submitting.current || lockedOut) return;
    setPin(value);
    if (value.length === PIN_LENGTH) void submit(value);
  };

  const onFormSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (pin) void submit(pin);
  };

  const status = lockedOut
    ? `Too many attempts. Try again in ${formatLockoutRemaining(deadline - now)}.`
    : busy
      ? "Verifying..."
      : error
        ? "Incorrect PIN. Please try again."
        : "";

  return (
    <form onSubmit={onFormSubmit} className="flex flex-col items-center gap-5">
      <span
        aria-hidden="true"
        className={cn("flex h-20 w-20 items-center justify-center rounded-full text-2xl font-semibold", accent)}
      >
        {getUserInitials(user.first_name, user.last_name)}
      </span>
      <div className="text-center">
        <h1 className="font-heading text-2xl font-semibold">Welcome back, {user.first_name || user.username}</h1>
        <p className="mt-1 text-muted-foreground">Enter your PIN to unlock</p>
      </div>
      <div className={cn(error && "animate-attention-shake")}>
        <InputOTP
          ref={field}
          aria-label="PIN"
          maxLength={PIN_LENGTH}
          value={pin}
          onChange={change}
          masked
          disabled={lockedOut}
          readOnly={busy}
          inputMode={isTouch ? "none" : "numeric"}
        >
          <InputOTPGroup>
            {Array.from({ length: PIN_LENGTH }, (_, index) => (
              <InputOTPSlot key={index} index={index} className="h-12 w-12 text-lg" />
            ))}
          </InputOTPGroup>
        </InputOTP>
      </div>
      <p role="status" aria-live="polite" className={cn("min-h-5 text-sm", lockedOut || error ? "text-destructive" : "text-muted-foreground")}>
        {status}
      </p>
      {isTouch && !lockedOut && <PinPad value={pin} onChange={change} maxLength={PIN_LENGTH} />}
      <div className="flex items-center gap-4">
        <Button type="button" variant="outline" disabled={busy} onClick={onBack}>
          Back
        </Button>
        <Button type="button" variant="link" className="text-foreground" onClick={() => setForgotOpen(true)}>
          Forgot PIN?
        </Button>
      </div>
      <ConfirmDialog
        open={forgotOpen}
        onOpenChange={setForgotOpen}
        title="Forgot your PIN?"
        description={
          <>
            <p>A PIN can only be reset by an admin on this store — it is stored hashed on the device and can't be recovered or emailed.</p>
            <p className="mt-2">Ask an admin to open Settings → Staff, edit your account and set a new PIN. They can do it on this device, offline.</p>
          </>
        }
        confirmLabel="Got it"
        hideCancel
        variant="default"
        onConfirm={() => undefined}
      />
    </form>
  );
}
