// Window events by which distant parts of the application tell each other that something happened.

export const APP_EVENTS = {
  syncCompleted: "kelvo_sync_completed",
  dbSaveFailed: "kelvo_db_save_failed",
  dbReadOnlyWriteBlocked: "kelvo_db_read_only_write_blocked",
  authTokenSet: "auth_token_set",
  authTokenCleared: "auth_token_cleared",
} as const;

export type AppEventName = (typeof APP_EVENTS)[keyof typeof APP_EVENTS];

export interface AppEventDetails {
  kelvo_sync_completed: { updatedTables: string[] };
  kelvo_db_save_failed: { error: unknown };
  kelvo_db_read_only_write_blocked: undefined;
  auth_token_set: undefined;
  auth_token_cleared: undefined;
}

/** Dispatches the event on the window, synchronously. Does nothing outside a browser. */
export function emitAppEvent<E extends AppEventName>(name: E, detail?: AppEventDetails[E]): void {
  if (typeof window === "undefined") return;
  window.dispatchEvent(new CustomEvent(name, { detail }));
}

/** Calls `handler` with each event's detail; the returned function removes the listener. */
export function onAppEvent<E extends AppEventName>(name: E, handler: (detail: AppEventDetails[E]) => void): () => void {
  if (typeof window === "undefined") return () => {};
  // CustomEvent turns a missing detail into null; handlers of detail-less events get undefined.
  const listener = (event: Event) => {
    const { detail } = event as CustomEvent<AppEventDetails[E] | null>;
    handler((detail === null ? undefined : detail) as AppEventDetails[E]);
  };
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}
