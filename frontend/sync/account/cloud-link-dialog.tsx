"use client";

/**
 * "Link Kelvora Cloud": links this till to the cloud account with its e-mail and password, or with
 * a one-time re-link code from the store owner. Nothing local changes unless the link succeeds.
 */
import { useEffect, useId, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { WEB_APP_URL } from "@/foundation/build/constants";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { useCloudAccount, type LinkResult } from "./cloud-account-context";

export interface CloudLinkDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onSuccess?: () => void;
}

const RELINK_CODE_LENGTH = 8;
const RELINK_CODE_MAX_TYPED = 12;

/** The code as the cloud reads it: no whitespace, upper case. */
export function normaliseRelinkCode(typed: string): string {
  return typed.replace(/\s+/g, "").toUpperCase();
}

type Mode = "password" | "code";

export function CloudLinkDialog({ open, onOpenChange, onSuccess }: CloudLinkDialogProps) {
  const { linkCloudAccount, linkWithRelinkCode, storeEmail } = useCloudAccount();
  const [mode, setMode] = useState<Mode>("password");
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const [codeError, setCodeError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const ids = { email: useId(), password: useId(), code: useId(), codeHint: useId(), codeError: useId(), warning: useId() };

  useEffect(() => {
    if (open && storeEmail) setEmail((current) => current || storeEmail.toLowerCase());
  }, [open, storeEmail]);

  const typedEmail = email.trim();
  const differsFromStore = mode === "password" && typedEmail !== "" && !!storeEmail && typedEmail.toLowerCase() !== storeEmail.toLowerCase();

  const clearFields = () => {
    setEmail("");
    setPassword("");
    setCode("");
    setCodeError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    let attempt: () => Promise<LinkResult>;
    if (mode === "code") {
      const normalised = normaliseRelinkCode(code);
      if (normalised.length !== RELINK_CODE_LENGTH) {
        setCodeError("Enter the 8-character code from the owner");
        return;
      }
      attempt = () => linkWithRelinkCode(normalised);
    } else {
      if (!typedEmail || !password) {
        toast.error("Please enter both email and password");
        return;
      }
      attempt = () => linkCloudAccount(typedEmail.toLowerCase(), password);
    }
    setCodeError(null);
    setBusy(true);
    try {
      const result = await attempt();
      if (result.success) {
        toast.success(result.message);
        clearFields();
        onOpenChange(false);
        onSuccess?.();
      } else {
        toast.error(result.message);
        if (mode === "code") setCodeError(result.message);
      }
    } catch {
      toast.error("An unexpected error occurred");
    } finally {
      setBusy(false);
    }
  };

  const switchMode = (next: Mode) => {
    setMode(next);
    setCodeError(null);
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className="sm:max-w-md">
        <form onSubmit={submit} className="grid gap-4" noValidate>
          <DialogHeader>
            <DialogTitle>Link Kelvora Cloud</DialogTitle>
            <DialogDescription>
              {mode === "password"
                ? "Enter your online account credentials to enable automatic cloud backup and synchronization."
                : "Enter the re-link code the store owner generated in Settings > Security > Sessions & Devices."}
            </DialogDescription>
          </DialogHeader>

          {mode === "password" ? (
            <>
              <div className="grid gap-2">
                <Label htmlFor={ids.email}>Cloud Email</Label>
                <Input
                  id={ids.email}
                  type="email"
                  autoComplete="email"
                  value={email}
                  onChange={(event) => setEmail(event.target.value.toLowerCase())}
                  aria-describedby={differsFromStore ? ids.warning : undefined}
                  disabled={busy}
                />
              </div>
              <div className="grid gap-2">
                <Label htmlFor={ids.password}>Cloud Password</Label>
                <Input
                  id={ids.password}
                  type="password"
                  autoComplete="current-password"
                  value={password}
                  onChange={(event) => setPassword(event.target.value)}
                  disabled={busy}
                />
              </div>
              {differsFromStore && (
                <p id={ids.warning} role="alert" className="rounded-md border border-amber-500/40 bg-amber-500/10 p-3 text-sm text-foreground">
                  <strong>Warning:</strong> You are linking an email that differs from your store profile ({storeEmail}). Syncing to a
                  different cloud account could overwrite data if the accounts belong to different stores.
                </p>
              )}
              <Button type="button" variant="link" className="h-auto justify-start p-0" onClick={() => switchMode("code")} disabled={busy}>
                Have a re-link code?
              </Button>
            </>
          ) : (
            <>
              <div className="grid gap-2">
                <Label htmlFor={ids.code}>Re-link Code</Label>
                <Input
                  id={ids.code}
                  value={code}
                  placeholder="ABCD2345"
                  maxLength={RELINK_CODE_MAX_TYPED}
                  autoComplete="off"
                  spellCheck={false}
                  className="font-mono tracking-widest uppercase"
                  onChange={(event) => {
                    setCode(event.target.value);
                    setCodeError(null);
                  }}
                  aria-invalid={codeError !== null}
                  aria-describedby={codeError ? `${ids.codeHint} ${ids.codeError}` : ids.codeHint}
                  disabled={busy}
                />
                <p id={ids.codeHint} className="text-xs text-muted-foreground">
                  Single use and valid for 15 minutes. The owner generates it in the Kelvora app, under Settings &gt; Account &gt; Sessions
                  &amp; Devices, on any linked device.
                </p>
                {codeError && (
                  <p id={ids.codeError} role="alert" className="text-sm text-destructive">
                    {codeError}
                  </p>
                )}
              </div>
              <Button type="button" variant="link" className="h-auto justify-start p-0" onClick={() => switchMode("password")} disabled={busy}>
                Use email and password instead
              </Button>
            </>
          )}

          <p className="text-sm text-muted-foreground">
            Don&apos;t have a web dashboard account yet?{" "}
            <a href={`${WEB_APP_URL}/register`} target="_blank" rel="noopener noreferrer" className="font-medium text-primary underline underline-offset-4">
              Create one here
            </a>
          </p>

          <DialogFooter>
            <Button type="button" variant="outline" onClick={() => onOpenChange(false)} disabled={busy}>
              Cancel
            </Button>
            <Button type="submit" disabled={busy}>
              {busy ? "Connecting..." : mode === "password" ? "Link Account" : "Re-link Till"}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
