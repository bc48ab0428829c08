"use client";

// Registers the browser build's service worker and reloads the page once when a new build takes
// over. Nothing happens in a development build, under the desktop host (whose files come from the
// program itself) or where the platform has no service workers.
import { useEffect } from "react";
import { toast } from "sonner";
import { isDevelopment } from "../build/constants";
import { isDesktopHost } from "../host/bridge";
import "./use-install-prompt";

/** One reload per document, however often the controller changes. */
let reloading = false;

export function PwaRegistrar(): null {
  useEffect(() => {
    if (isDevelopment || isDesktopHost() || !("serviceWorker" in navigator)) return;
    const container = navigator.serviceWorker;
    // Without a controller at start this is the first installation, not an update.
    const wasControlled = container.controller !== null;
    let registration: ServiceWorkerRegistration | undefined;
    let stopped = false;

    const onControllerChange = () => {
      if (!wasControlled || reloading) return;
      reloading = true;
      toast.info("App updated - reloading...");
      window.location.reload();
    };
    const checkForUpdate = () => void registration?.update().catch(() => undefined);
    const onVisibilityChange = () => {
      if (document.visibilityState === "visible") checkForUpdate();
    };
    const register = () => {
      container.register("/sw.js").then(
        (registered) => {
          if (stopped) return;
          registration = registered;
          checkForUpdate();
        },
        (error: unknown) => console.error("Service worker registration failed", error),
      );
    };

    container.addEventListener("controllerchange", onControllerChange);
    document.addEventListener("visibilitychange", onVisibilityChange);
    if (document.readyState === "complete") register();
    else window.addEventListener("load", register, { once: true });
    return () => {
      stopped = true;
      container.removeEventListener("controllerchange", onControllerChange);
      document.removeEventListener("visibilitychange", onVisibilityChange);
      window.removeEventListener("load", register);
    };
  }, []);
  return null;
}
