"use client";

// The shape of every full-screen failure: an alert icon, a title, a line of explanation, the
// error's own text, and the screen's actions below.
import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { errorText } from "./error-text";

interface ErrorScreenLayoutProps {
  title: string;
  intro: string;
  error: unknown;
  children: ReactNode;
  /** Placed after the column, for dialogs that belong to the screen. */
  aside?: ReactNode;
}

export function ErrorScreenLayout({ title, intro, error, children, aside }: ErrorScreenLayoutProps) {
  return (
    <div
      role="alert"
      className="flex flex-1 items-center justify-center p-6"
      style={{ paddingTop: "calc(var(--host-inset-top, 0px) + 1.5rem)" }}
    >
      <div className="flex w-full max-w-lg flex-col items-center gap-4 text-center">
        <TriangleAlert className="size-12 text-destructive" aria-hidden />
        <h1 className="font-heading text-2xl font-bold">{title}</h1>
        <p className="text-sm text-muted-foreground">{intro}</p>
        <pre className="max-h-48 w-full overflow-auto rounded-md border bg-muted p-3 text-left font-mono text-xs whitespace-pre-wrap">
          {errorText(error)}
        </pre>
        {children}
      </div>
      {aside}
    </div>
  );
}
