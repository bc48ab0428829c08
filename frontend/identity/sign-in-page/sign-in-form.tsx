"use client";

import Link from "next/link";
import { useEffect, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { looksLikeCompleteEmail } from "../admin-till-client";
import { PIN_LENGTH, PinBoxes } from "../lock-screen/pin-boxes";
import { getUsersByUsernameOrEmail } from "../users";

const SHAKE_MS = 500;
const CODE_MODE_DELAY_MS = 400;

/**
 * True once the identifier is a complete e-mail that no active account on this device has, 400 ms
 * after its last change: such a person signs in with a cloud password or an inspection code.
 */
function useCodeMode(identifier: string): boolean {
  const [codeMode, setCodeMode] = useState(false);
  useEffect(() => {
    const email = identifier.trim();
    if (!looksLikeCompleteEmail(email)) {
      setCodeMode(false);
      return;
    }
    let live = true;
    const timer = window.setTimeout(() => {
      getUsersByUsernameOrEmail(email)
        .then((matches) => live && setCodeMode(matches.length === 0))
        .catch(() => live && setCodeMode(false));
    }, CODE_MODE_DELAY_MS);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [identifier]);
  return codeMode;
}

interface SignInFormProps {
  login(identifier: string, pin: string): Promise<boolean>;
  onSignedIn(): void;
  showSetupLinks: boolean;
}

/** Username or e-mail and a four-digit PIN; a cloud e-mail unknown here takes a password or access code instead. */
export function SignInForm({ login, onSignedIn, showSetupLinks }: SignInFormProps) {
  const [identifier, setIdentifier] = useState("");
  const [pin, setPin] = useState("");
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const [shaking, setShaking] = useState(false);
  const codeMode = useCodeMode(identifier);
  const ready = !busy && (codeMode ? pin.length >= PIN_LENGTH : pin.length === PIN_LENGTH);
  // A secret typed for one kind of field means nothing in the other.
  useEffect(() => setPin(""), [codeMode]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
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
        {codeMode ? (
          <>
            <Label htmlFor="sign-in-secret">PIN or Access code</Label>
            <Input
              id="sign-in-secret"
              type="password"
              autoComplete="current-password"
              placeholder="PIN, password, or 12-digit code"
              value={pin}
              onChange={(event) => setPin(event.target.value)}
              className={cn(shaking && "animate-attention-shake")}
            />
          </>
        ) : (
          <>
            <Label id="sign-in-pin-label">PIN</Label>
            <div className={cn(shaking && "animate-attention-shake")}>
              <PinBoxes aria-labelledby="sign-in-pin-label" value={pin} onChange={setPin} />
            </div>
          </>
        )}
      </div>
      <p role="status" aria-live="polite" className="min-h-5 text-sm text-destructive">
        {failed ? "Invalid credentials. Please try again." : ""}
      </p>
      <Button type="submit" size="lg" disabled={!ready}>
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
