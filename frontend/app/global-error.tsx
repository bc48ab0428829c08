"use client";

// The last-resort screen when the frame itself fails to render.
import * as Sentry from "@sentry/browser";
import NextError from "next/error";
import { useEffect } from "react";

export default function GlobalError({ error }: { error: Error & { digest?: string } }) {
  useEffect(() => {
    Sentry.captureException(error);
  }, [error]);

  return (
    <html lang="en">
      <body>
        {/* Status 0: the error screen without a status code. */}
        <NextError statusCode={0} />
      </body>
    </html>
  );
}
