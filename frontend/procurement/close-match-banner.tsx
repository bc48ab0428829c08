"use client";

import { Alert, AlertDescription } from "@/foundation/ui";

/** Shown when a search found only near misses. */
export function CloseMatchBanner({ shown }: { shown: boolean }) {
  if (!shown) return null;
  return (
    <Alert data-slot="did-you-mean">
      <AlertDescription>
        <span>
          <span className="font-semibold">Did you mean?</span> (No exact matches found. Showing closest names.)
        </span>
      </AlertDescription>
    </Alert>
  );
}
