"use client";

/**
 * The owner's "Generate till re-link code": asks the cloud for a one-time code for the active
 * store and shows it once, with a live count-down to its expiry. Closing the dialog forgets it.
 */
import { CheckIcon, CopyIcon, KeyRoundIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { formatDateSafe } from "@/foundation/format/dates";
import { Button } from "@/foundation/ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "@/foundation/ui/dialog";
import { normalizeRole } from "@/identity/roles";
import { apiClient } from "../api-client";
import type { RelinkCode } from "../cloud-types";
import { useCloudAccount } from "./cloud-account-context";

const COPIED_TICK_MS = 2_000;

/** "Expires in 4:09 (at 26/12/2026 14:15)", or null once the code has expired. */
export function relinkExpiryText(expiresAt: string, now: number): string | null {
  const expiry = Date.parse(expiresAt);
  const seconds = Math.ceil((expiry - now) / 1000);
  if (!Number.isFinite(seconds) || seconds <= 0) return null;
  const minutes = Math.floor(seconds / 60);
  const rest = String(seconds % 60).padStart(2, "0");
  return `Expires in ${minutes}:${rest} (at ${formatDateSafe(expiresAt, "dd/MM/yyyy HH:mm")})`;
}

function useSecondClock(running: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1_000);
    return () => clearInterval(timer);
  }, [running]);
  return now;
}

export function RelinkCodeButton() {
  const { user, isCloudLinked, isImpersonating, activeStoreId } = useCloudAccount();
  const [code, setCode] = useState<RelinkCode | null>(null);
  const [busy, setBusy] = useState(false);
  const [copied, setCopied] = useState(false);
  const now = useSecondClock(code !== null);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_TICK_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  if (!user || normalizeRole(user.role) !== "store_owner" || !isCloudLinked || isImpersonating || !activeStoreId) return null;

  const generate = async () => {
    setBusy(true);
    try {
      setCode(await apiClient.generateRelinkCode(activeStoreId));
    } catch (error) {
      toast.error((error instanceof Error && error.message) || "Failed to generate a re-link code");
    } finally {
      setBusy(false);
    }
  };

  const close = () => {
    setCode(null);
    setCopied(false);
  };

  const expiry = code ? relinkExpiryText(code.expires_at, now) : null;

  const copy = async () => {
    if (!code || !expiry) return;
    try {
      await navigator.clipboard.writeText(code.code);
      setCopied(true);
      toast.success("Code copied to clipboard");
    } catch {
      toast.error("Could not copy the code");
    }
  };

  return (
    <>
      <Button type="button" variant="outline" onClick={generate} disabled={busy}>
        <KeyRoundIcon aria-hidden />
        Generate till re-link code
      </Button>
      <Dialog open={code !== null} onOpenChange={(open) => !open && close()}>
        <DialogContent className="sm:max-w-md">
          <DialogHeader>
            <DialogTitle>Till re-link code</DialogTitle>
            <DialogDescription>
              On the unlinked till, open Settings &gt; Data, choose &quot;Have a re-link code?&quot; and enter this code. It works once, only for
              this store, and is shown only now.
            </DialogDescription>
          </DialogHeader>
          <div className="flex items-center justify-center gap-3">
            <output aria-label="Re-link code" className="font-mono text-3xl font-bold tracking-[0.3em] select-all">
              {code?.code}
            </output>
            <Button type="button" variant="outline" size="icon" onClick={copy} disabled={!expiry} aria-label={copied ? "Code copied" : "Copy code"}>
              {copied ? <CheckIcon aria-hidden /> : <CopyIcon aria-hidden />}
            </Button>
          </div>
          <p className={expiry ? "text-center text-sm text-muted-foreground" : "text-center text-sm text-destructive"}>
            {expiry ?? "This code has expired. Generate a new one."}
          </p>
          <DialogFooter>
            <Button type="button" onClick={close}>
              Done
            </Button>
          </DialogFooter>
        </DialogContent>
      </Dialog>
    </>
  );
}
