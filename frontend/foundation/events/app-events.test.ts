// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { APP_EVENTS, emitAppEvent, onAppEvent } from "./app-events";

describe("application events", () => {
  it("deliver the detail synchronously until the listener is removed", () => {
    const handler = vi.fn();
    const stop = onAppEvent(APP_EVENTS.syncCompleted, handler);
    emitAppEvent(APP_EVENTS.syncCompleted, { updatedTables: ["products"] });
    expect(handler).toHaveBeenCalledWith({ updatedTables: ["products"] });
    stop();
    emitAppEvent(APP_EVENTS.syncCompleted, { updatedTables: [] });
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it("hand an event without detail to the handler as undefined", () => {
    const handler = vi.fn();
    const stop = onAppEvent(APP_EVENTS.authTokenCleared, handler);
    emitAppEvent(APP_EVENTS.authTokenCleared);
    expect(handler).toHaveBeenCalledWith(undefined);
    stop();
  });
});
