"use client";

// The browser's offer to install the application, held from the moment the front end loads so
// that the installation help can make it later. Every screen using the hook follows its changes.
import { useSyncExternalStore } from "react";

/** The browser's install offer (not in the DOM type library). */
interface InstallPromptEvent extends Event {
  prompt(): Promise<void>;
  readonly userChoice: Promise<{ outcome: "accepted" | "dismissed" }>;
}

interface InstallState {
  offer: InstallPromptEvent | null;
  installed: boolean;
}

let state: InstallState = { offer: null, installed: false };
const listeners = new Set<() => void>();

function update(next: Partial<InstallState>): void {
  state = { ...state, ...next };
  for (const listener of listeners) listener();
}

if (typeof window !== "undefined") {
  window.addEventListener("beforeinstallprompt", (event) => {
    // Keep the offer for our own button instead of the browser's banner.
    event.preventDefault();
    update({ offer: event as InstallPromptEvent });
  });
  window.addEventListener("appinstalled", () => update({ installed: true, offer: null }));
}

const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};
const SERVER_STATE: InstallState = { offer: null, installed: false };

async function promptInstall(): Promise<void> {
  const { offer } = state;
  if (!offer) return;
  // An offer can be shown once, whatever the answer.
  update({ offer: null });
  await offer.prompt();
  const { outcome } = await offer.userChoice;
  if (outcome === "accepted") update({ installed: true });
}

export function useInstallPrompt(): { canInstall: boolean; promptInstall: () => Promise<void> } {
  const current = useSyncExternalStore(subscribe, () => state, () => SERVER_STATE);
  return { canInstall: current.offer !== null && !current.installed, promptInstall };
}
