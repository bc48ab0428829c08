"use client";

import Link from "next/link";
import { useId, useState, type FormEvent } from "react";
import { Button } from "@/foundation/ui/button";
import { Input } from "@/foundation/ui/input";
import { Label } from "@/foundation/ui/label";
import { setupStepHref } from "./setup-steps";
import { StepHeading } from "./step-heading";

interface CloudStepProps {
  busy: boolean;
  onRestore(email: string, password: string): Promise<void>;
}

/** "Cloud Restore": the cloud sign-in that brings an existing account's store to this device. */
export function CloudStep({ busy, onRestore }: CloudStepProps) {
  const id = useId();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!busy) await onRestore(email.trim().toLowerCase(), password);
  };
  return (
    <form onSubmit={submit} className="flex flex-col gap-4">
      <StepHeading title="Cloud Restore" description="Login with your Kelvora Cloud ID" />
      <div className="flex flex-col gap-1.5">
        <Label htmlFor={`${id}-email`}>Email Address</Label>
        <Input id={`${id}-email`} type="email" autoComplete="email" required value={email} onChange={(event) => setEmail(event.target.value.toLowerCase())} />
      </div>
      <div className="flex flex-col gap-1.5">
        <Label htmlFor={`${id}-password`}>Password</Label>
        <Input id={`${id}-password`} type="password" autoComplete="current-password" required value={password} onChange={(event) => setPassword(event.target.value)} />
      </div>
      <Button type="submit" size="lg" disabled={busy}>
        Start Cloud Sync
      </Button>
      <div className="flex justify-between text-sm">
        <Link href={setupStepHref("register")} className="underline underline-offset-4">
          Create account
        </Link>
        <Link href={setupStepHref("backup")} className="underline underline-offset-4">
          Restore Backup
        </Link>
      </div>
    </form>
  );
}
