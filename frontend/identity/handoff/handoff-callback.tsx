"use client";

/**
 * Where the web application sends a support agent: the hand-over code in the address fragment is
 * traded for the store user's session. The fragment leaves the address bar and history at once,
 * so the single-use code is never left behind in either.
 */
import { Loader2 } from "lucide-react";
import { useRouter } from "next/navigation";
import { useEffect, useRef, useState } from "react";
import { writeRaw } from "@/foundation/storage/browser-storage";
import { apiClient, setToken } from "@/sync";
import { AuthCardShell } from "../lock-screen/auth-card-shell";
import { loginFromHandoff } from "../session/session-actions";
import { IMPERSONATOR_RETURN_CODE_KEY } from "../session-storage";

interface HandoffFragment {
  code: string | null;
  returnCode: string | null;
}

/** Reads `code` and `return_code` from the fragment and removes the fragment from the address. */
function takeFragment(): HandoffFragment {
  const params = new URLSearchParams(window.location.hash.replace(/^#/, ""));
  if (window.location.hash) window.history.replaceState(window.history.state, "", `${window.location.pathname}${window.location.search}`);
  return { code: params.get("code") || null, returnCode: params.get("return_code") || null };
}

async function completeHandoff({ code, returnCode }: HandoffFragment): Promise<void> {
  if (!code) throw new Error("Missing handoff code.");
  const answer = await apiClient.consumeHandoffCode(code);
  if (!answer?.token || !answer.user) throw new Error("Failed to complete sign-in.");
  setToken(answer.token);
  await loginFromHandoff(answer.user as Record<string, unknown>);
  if (returnCode) writeRaw(IMPERSONATOR_RETURN_CODE_KEY, returnCode);
}

export function HandoffCallbackPage() {
  const router = useRouter();
  const started = useRef(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    completeHandoff(takeFragment()).then(
      () => router.replace("/dashboard"),
      (error: unknown) => setFailure(error instanceof Error && error.message ? error.message : "Failed to complete sign-in."),
    );
  }, [router]);

  return (
    <main id="main-content" className="flex min-h-dvh items-center justify-center p-4">
      <AuthCardShell>
        {failure === null ? (
          <div className="flex flex-col items-center gap-3 text-center">
            <Loader2 className="size-8 animate-spin text-muted-foreground" aria-hidden />
            <p role="status">Signing you in…</p>
          </div>
        ) : (
          <div role="alert" className="flex flex-col gap-2 text-center">
            <h1 className="font-heading text-lg font-semibold">{failure}</h1>
            <p className="text-muted-foreground">The link may have expired. Please try again from where you came from.</p>
          </div>
        )}
      </AuthCardShell>
    </main>
  );
}
