"use client";

import { Loader2 } from "lucide-react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { useEffect, useMemo } from "react";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { Button } from "@/foundation/ui/button";
import { getRecentUsers } from "../session-storage";

const FIGURES = [
  { value: "99.9%", label: "Uptime" },
  { value: "256-bit", label: "Encryption" },
  { value: "Instant", label: "Sync" },
] as const;

/** The start page: a device with recent users goes straight on to the workspace, any other sees the landing card. */
export function StartLanding() {
  const hydrated = useHydrated();
  const router = useRouter();
  const hasRecentUsers = useMemo(() => hydrated && getRecentUsers().length > 0, [hydrated]);

  useEffect(() => {
    if (hasRecentUsers) router.replace("/dashboard");
  }, [hasRecentUsers, router]);

  if (!hydrated || hasRecentUsers) {
    return (
      <main className="flex flex-1 items-center justify-center p-6">
        <Loader2 className="size-8 animate-spin text-muted-foreground" role="status" aria-label="Loading" />
      </main>
    );
  }
  return (
    <main className="flex flex-1 items-center justify-center gap-12 p-6">
      <section className="hidden max-w-md flex-col gap-6 lg:flex" aria-label="About Kelvora">
        <p className="text-5xl font-bold leading-tight">
          The Future of <span className="block text-primary">Retail &amp; Store</span>
        </p>
        <p className="text-lg text-muted-foreground">
          Streamline your operations, manage stock batches with precision, and provide world-class service with Kelvora.
        </p>
        <dl className="grid grid-cols-3 gap-4">
          {FIGURES.map((figure) => (
            <div key={figure.label} className="flex flex-col-reverse">
              <dt className="text-sm text-muted-foreground">{figure.label}</dt>
              <dd className="text-2xl font-semibold">{figure.value}</dd>
            </div>
          ))}
        </dl>
      </section>
      <section className="flex w-full max-w-sm flex-col gap-4 rounded-xl border bg-card p-8 text-card-foreground shadow-sm">
        <h1 className="text-2xl font-semibold">Ready to Begin?</h1>
        <p className="text-muted-foreground">Experience the next generation of business intelligence and store management.</p>
        {/* The sign-in page opens the database itself on arrival: a prefetch gains nothing. */}
        <Button asChild size="lg">
          <Link href="/login" prefetch={false}>
            Launch System
          </Link>
        </Button>
      </section>
    </main>
  );
}
