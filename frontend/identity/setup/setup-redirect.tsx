"use client";

import { Loader2 } from "lucide-react";
import { useRouter, useSearchParams } from "next/navigation";
import { useEffect } from "react";

/** /setup only forwards to the sign-in page's setup tab, keeping a `step` when one was given. */
export function SetupRedirect() {
  const router = useRouter();
  const step = useSearchParams().get("step");
  useEffect(() => {
    const target = new URLSearchParams({ tab: "setup" });
    if (step) target.set("step", step);
    router.replace(`/login?${target}`);
  }, [router, step]);
  return (
    <main className="flex flex-1 items-center justify-center p-6">
      <Loader2 className="size-8 animate-spin text-muted-foreground" role="status" aria-label="Loading" />
    </main>
  );
}
