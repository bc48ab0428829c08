"use client";

import { ArrowLeft, Loader2 } from "lucide-react";
import Link from "next/link";
import { useRouter, useSearchParams } from "next/navigation";
import { useEffect, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { AuthCardShell } from "../lock-screen/auth-card-shell";
import { isTillInspectionSession } from "../inspection-session";
import { LockScreen } from "../lock-screen/lock-screen";
import { usePostRestoreCloudLinkNotice } from "../lock-screen/post-restore-notice";
import { useAuth } from "../session/auth-provider";
import { removeRecentUser } from "../session-storage";
import { NoLocalAccounts } from "./no-local-accounts";
import { SignInForm } from "./sign-in-form";
import { useDeviceStatus } from "./use-device-status";
import { SetupTab } from "../setup/setup-tab";
import { setupBackTarget, setupStepOf, STEPS_KEPT_WITH_STAFF } from "../setup/setup-steps";

function Spinner() {
  return <Loader2 className="size-8 animate-spin text-muted-foreground" role="status" aria-label="Loading" />;
}

interface HeaderProps {
  setupTab: boolean;
  userCount: number;
  backTo: string | null;
}

function SignInHeader({ setupTab, userCount, backTo }: HeaderProps) {
  const tabClass = (active: boolean) =>
    cn("rounded-md px-4 py-1.5 text-sm font-medium", active ? "bg-background text-foreground shadow-sm" : "text-muted-foreground");
  return (
    <div className="mb-4 flex w-full max-w-md items-center gap-3">
      {backTo ? (
        <Link href={backTo} aria-label="Back" className="rounded-md p-2 hover:bg-muted">
          <ArrowLeft className="size-5" aria-hidden="true" />
        </Link>
      ) : (
        <span className="size-9" aria-hidden="true" />
      )}
      <nav aria-label="Sign-in or setup" className="mx-auto flex gap-1 rounded-lg bg-muted p-1">
        <Link href="/login" className={tabClass(!setupTab)} aria-current={!setupTab ? "page" : undefined}>
          Login
        </Link>
        <Link
          href={userCount > 0 ? "/login?tab=setup&step=cloud" : "/login?tab=setup"}
          className={tabClass(setupTab)}
          aria-current={setupTab ? "page" : undefined}
        >
          Setup
        </Link>
      </nav>
      <span className="size-9" aria-hidden="true" />
    </div>
  );
}

/** /login: the recent users' tiles, the sign-in form, or what an empty device can do next. */
export function SignInPage() {
  const router = useRouter();
  const params = useSearchParams();
  const { login, isAuthenticated } = useAuth();
  const device = useDeviceStatus();
  const [formAsked, setFormAsked] = useState(false);
  usePostRestoreCloudLinkNotice({ onLinkCloud: () => router.push("/login?tab=setup&step=cloud") });

  const step = setupStepOf(params.get("step"));
  const newCredentials = params.get("mode") === "new";
  const setupTab = params.get("tab") === "setup" && (device.userCount === 0 || STEPS_KEPT_WITH_STAFF.has(step));
  const tileMode = !setupTab && device.userCount > 0 && device.recentUsers.length > 0 && !formAsked && !newCredentials;
  const sendOnward = !device.loading && tileMode && isAuthenticated;

  useEffect(() => {
    if (sendOnward) router.replace("/dashboard");
  }, [sendOnward, router]);

  if (device.loading || sendOnward) {
    return (
      <main className="flex flex-1 items-center justify-center p-6">
        <Spinner />
      </main>
    );
  }
  if (tileMode) {
    return (
      <main className="flex flex-1 items-center justify-center p-6">
        <AuthCardShell>
          <LockScreen
            recentUsers={device.recentUsers}
            onRemoveRecentUser={(id) => device.setRecentUsers(removeRecentUser(id))}
            onLoginAsOther={() => setFormAsked(true)}
            onSetUpNewDevice={() => router.push("/login?tab=setup&step=cloud")}
          />
        </AuthCardShell>
      </main>
    );
  }

  const showForm = !setupTab && device.userCount > 0;
  const backTo = setupTab
    ? setupBackTarget(step)
    : showForm
      ? newCredentials
        ? "/dashboard"
        : "/"
      : null;
  return (
    <main className="flex flex-1 flex-col items-center justify-center p-6">
      {!newCredentials && <SignInHeader setupTab={setupTab} userCount={device.userCount} backTo={backTo} />}
      {setupTab ? (
        <SetupTab step={step} refreshDevice={device.refresh} />
      ) : (
        <AuthCardShell>
          {showForm ? (
            <div className="flex flex-col gap-3">
              <SignInForm
                login={login}
                showSetupLinks={!newCredentials}
                onSignedIn={() => router.push(isTillInspectionSession() ? "/inspect" : "/dashboard")}
              />
              {newCredentials && (
                <Link href="/dashboard" className="text-center text-sm underline underline-offset-4">
                  Cancel
                </Link>
              )}
            </div>
          ) : (
            <NoLocalAccounts />
          )}
        </AuthCardShell>
      )}
    </main>
  );
}
