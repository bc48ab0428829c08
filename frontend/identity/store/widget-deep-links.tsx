"use client";

/** The home-screen widget's taps: a `widget-deeplink` event whose detail is an in-app path opens it. */
import { useRouter } from "next/navigation";
import { useEffect } from "react";

/** In-app paths only: a leading "/" that does not start another address ("//", "/\"). */
export function isInAppPath(value: unknown): value is string {
  return typeof value === "string" && value.startsWith("/") && !value.startsWith("//") && !value.startsWith("/\\");
}

export function WidgetDeepLinks() {
  const router = useRouter();
  useEffect(() => {
    const onDeepLink = (event: Event) => {
      const path = (event as CustomEvent<unknown>).detail;
      if (isInAppPath(path)) router.push(path);
    };
    window.addEventListener("widget-deeplink", onDeepLink);
    return () => window.removeEventListener("widget-deeplink", onDeepLink);
  }, [router]);
  return null;
}
