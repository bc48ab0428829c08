// The page side of the host's command bridge. The desktop (or mobile) host injects two objects
// into every page of the application before its scripts run; in a plain browser neither exists.

export interface HostIpc {
  /** Resolves with the command's JSON result; rejects with the error text as a string. */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

export interface HostInfo {
  readonly os: string;
  readonly windowLabel: string;
}

declare global {
  interface Window {
    __KELVORA_IPC__?: HostIpc;
    __KELVORA_HOST__?: HostInfo;
  }
}

const HOST_EVENT = "kelvora:host-event";

/** True under a host (desktop or mobile): either bridge object is on the window. */
export function isDesktopHost(): boolean {
  return typeof window !== "undefined" && (window.__KELVORA_IPC__ !== undefined || window.__KELVORA_HOST__ !== undefined);
}

/** The OS name the host reports ("linux", "macos", "android", ...), lower-cased; null without a host. */
export function hostOsName(): string | null {
  if (typeof window === "undefined") return null;
  const os = window.__KELVORA_HOST__?.os;
  return typeof os === "string" ? os.toLowerCase() : null;
}

const DESKTOP_OS_NAMES = new Set(["windows", "macos", "darwin", "linux"]);

export function isDesktopOs(os: string | null): boolean {
  return os !== null && DESKTOP_OS_NAMES.has(os.toLowerCase());
}

/** Sends one command to the host. Rejects when there is no host or the host refuses. */
export function invokeHost(command: string, args?: Record<string, unknown>): Promise<unknown> {
  const ipc = typeof window !== "undefined" ? window.__KELVORA_IPC__ : undefined;
  if (!ipc) return Promise.reject(new Error("No host bridge on this page"));
  return ipc.invoke(command, args);
}

/** Listens for one host-to-page event; the returned function removes the listener. */
export function onHostEvent<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  if (typeof window === "undefined") return () => {};
  const listener = (e: Event) => {
    const detail = (e as CustomEvent<{ event?: string; payload?: T }>).detail;
    if (detail?.event === event) handler(detail.payload as T);
  };
  window.addEventListener(HOST_EVENT, listener);
  return () => window.removeEventListener(HOST_EVENT, listener);
}
