"use client";

import { Button } from "@/foundation/ui";

export type HandoffState = "idle" | "requesting" | "offer-force" | "forcing";

interface ReadOnlyBannerProps {
  state: HandoffState;
  onRequest: () => void;
  onForce: () => void;
}

/** The bar over every page of a read-only tab, with the one step that may make this tab the writer. */
export function ReadOnlyBanner({ state, onRequest, onForce }: ReadOnlyBannerProps) {
  const offersForce = state === "offer-force" || state === "forcing";
  return (
    <div
      role="status"
      data-slot="read-only-banner"
      className="fixed inset-x-0 top-0 z-[1000] flex flex-wrap items-center justify-center gap-3 bg-amber-100 px-4 py-2 text-sm text-amber-950 shadow-sm dark:bg-amber-950 dark:text-amber-50"
      style={{ paddingTop: "calc(var(--host-inset-top, 0px) + 0.5rem)" }}
    >
      <span>
        Read-only tab: Kelvora is already open elsewhere. Switch to that window, or close it, to make changes here.
      </span>
      {offersForce ? (
        <Button size="sm" variant="destructive" disabled={state === "forcing"} onClick={onForce}>
          {state === "forcing" ? "Taking over…" : "Couldn’t reach it — force takeover"}
        </Button>
      ) : (
        <Button size="sm" variant="outline" disabled={state === "requesting"} onClick={onRequest}>
          {state === "requesting" ? "Asking other window…" : "Use this window instead"}
        </Button>
      )}
    </div>
  );
}
