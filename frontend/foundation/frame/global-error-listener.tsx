"use client";

// Window-level errors: uncaught errors and unhandled rejections reload once for a failed script
// load, and are otherwise reported as fatal crashes.
import { useEffect, type ReactNode } from "react";
import { BUILD_SHA } from "../build/constants";
import { isChunkLoadError, shouldReloadForChunkError } from "./chunk-load-recovery";
import { devLog, initErrorTracking } from "../crash-log";
import { reportFatalError } from "./crash-reporting";
import { errorText } from "./error-text";
import { reloadDocument } from "./navigation";

// Browsers raise this when layout settles over several frames; it is harmless.
const RESIZE_OBSERVER_NOISE = /^ResizeObserver loop/i;

export function handleWindowError(value: unknown, source: string): void {
  if (RESIZE_OBSERVER_NOISE.test(errorText(value))) return;
  if (isChunkLoadError(value) && shouldReloadForChunkError(BUILD_SHA)) {
    reloadDocument();
    return;
  }
  reportFatalError(value, { source });
}

export function GlobalErrorListener({ children }: { children: ReactNode }) {
  useEffect(() => {
    initErrorTracking();
    const onError = (event: ErrorEvent) => handleWindowError(event.error ?? event.message, "window.error");
    const onRejection = (event: PromiseRejectionEvent) => handleWindowError(event.reason, "unhandledrejection");
    window.addEventListener("error", onError);
    window.addEventListener("unhandledrejection", onRejection);
    devLog("[Logger] Global error listeners initialized");
    return () => {
      window.removeEventListener("error", onError);
      window.removeEventListener("unhandledrejection", onRejection);
    };
  }, []);
  return children;
}
