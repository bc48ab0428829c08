"use client";

import type { ReactNode } from "react";
import { cn } from "@/foundation/format/cn";

interface AuthCardShellProps {
  children: ReactNode;
  header?: ReactNode;
  variant?: "page" | "overlay";
  padding?: string;
  icon?: ReactNode;
}

/**
 * The card of the sign-in, setup and lock screens, with the logo drawn in the theme's colour. Over
 * the signed-in page (overlay) it is borderless and transparent, with a larger logo on small screens.
 */
export function AuthCardShell({ children, header, variant = "page", padding = "p-6 sm:p-8", icon }: AuthCardShellProps) {
  const overlay = variant === "overlay";
  return (
    <div
      data-slot="auth-card-shell"
      data-variant={variant}
      className={cn(
        "w-full max-w-md",
        overlay ? "border-0 bg-transparent shadow-none" : "rounded-xl border bg-card text-card-foreground shadow-sm",
        padding,
      )}
    >
      <div className="mb-6 flex flex-col items-center gap-3 text-center">
        {icon ?? (
          // eslint-disable-next-line @next/next/no-img-element -- a static export serves the file as it is
          <img
            src="/logo.png"
            alt="Kelvora"
            className={cn("h-10 w-auto [filter:var(--logo-filter)]", overlay && "h-16 sm:h-10")}
          />
        )}
        {header}
      </div>
      {children}
    </div>
  );
}
