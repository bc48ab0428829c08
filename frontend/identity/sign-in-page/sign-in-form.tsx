"use client";

import Link from "next/link";
import { useState, type FormEvent } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { Input } from "@/foundation/ui/input";
import { InputOTP, InputOTPGroup, InputOTPSlot } from "@/foundation/ui/input-otp";
import { Label } from "@/foundation/ui/label";

const PIN_LENGTH = 4;
const SHAKE_MS = 500;

interface SignInFormProps {
  login(identifier: string, pin: string): Promise<boolean>;
  onSignedIn(): void;
  showSetupLinks: boolean;
}

/** Username or e-mail and a four-digit PIN. */
export function SignInForm({ login, onSignedIn, showSetupLinks }: SignInFormProps) {
  const [identifier, setIdentifier] = useState("");
  const [pin, setPin] = useState("");
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const [shaking, setShaking] = useState(false);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || pin.length !== PIN_LENGTH) return;
    setBusy(true);
    setFailed(false);
    try {
      if (await login(identifier.trim().toLowerCase(), pin)) {
        toast.success("Welcome back!");
        onSignedIn();
        return;
      }
      setPin("");
      setFailed(true);
      setShaking(true);
      window.setTimeout(() => setShaking(false), SHAKE_MS);
    } catch (thrown) {
      toast.error(thrown instanceof Error && thrown.message ? thrown.message : "Login failed. Database might not be initialized.");
    } finally {
      setBusy(false);
    }
  };

  return (
    <form onSubmit={submit} className="flex flex-col gap-5">
      <div className="text-center">
        <h1 className="font-heading text-2xl font-semibold">Sign In</h1>
        <p className="mt-1 text-muted-foreground">Enter your details below to continue</p>
      </div>
      <div className="flex flex-col gap-2">
        <Label htmlFor="sign-in-identifier">Username or Email</Label>
        <Input
          id="sign-in-identifier"
          autoComplete="username"
          required
          value={identifier}
          onChange={(event) => setIdentifier(event.target.value.toLowerCase())}
        />
      </div>
      <div className="flex flex-col gap-2">
        <Label id="sign-in-pin-label">PIN</Label>
        <div className={cn(shaking && "animate-attention-shake")}>
          <InputOTP aria-labelledby="sign-in-pin-label" maxLength={PIN_LENGTH} value={pin} onChange={setPin} masked inputMode="numeric">
            <InputOTPGroup>
              {Array.from({ length: PIN_LENGTH }, (_, index) => (
                <InputOTPSlot key={index} index={index} className="h-12 w-12 text-lg" />
              ))}
            </InputOTPGroup>
          </InputOTP>
        </div>
      </div>
      <p role="status" aria-live="polite" className="min-h-5 text-sm text-destructive">
        {failed ? "Invalid credentials. Please try again." : ""}
      </p>
      <Button type="submit" size="lg" disabled={busy || pin.length !== PIN_LENGTH}>
        Authorize Entry
      </Button>
      {showSetupLinks && (
        <div className="flex justify-between text-sm">
          <Link href="/login?tab=setup&step=register" className="underline underline-offset-4">
            Create account
          </Link>
          <Link href="/login?tab=setup&step=cloud" className="underline underline-offset-4">
            Cloud Setup
          </Link>
        </div>
      )}
    </form>
  );
}
