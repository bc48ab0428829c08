// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { Toaster } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { configureDatabaseEnvironment, execute, query } from "../db";
import { createTestDatabase, type TestDatabase } from "../testing/test-database";
import { insert, registerBatchQuantityResolver } from "../writes";
import { DatabaseProvider, useDatabase, type DatabaseProviderProps } from "./database-provider";
import { createIntervalGate } from "./notices";
import type { WriterHandoffAnswer, WriterTabSource } from "./writer-tab";

function Probe() {
  const { isReady, isReadOnlyTab, isDesktopApp } = useDatabase();
  return <p>{`ready=${isReady} readOnly=${isReadOnlyTab} desktop=${isDesktopApp}`}</p>;
}

function renderProvider(writerTab?: WriterTabSource, setup: Pick<DatabaseProviderProps, "beforeOpen" | "steps"> = {}) {
  return render(
    <>
      <DatabaseProvider writerTab={writerTab} {...setup}>
        <Probe />
      </DatabaseProvider>
      <Toaster />
    </>,
  );
}

/** A writer lock the test drives: role, change and failure notices, and answers it resolves by hand. */
function scriptedWriterTab(writer: boolean) {
  const changes = new Set<(isWriter: boolean) => void>();
  const failures = new Set<() => void>();
  const pending: { request?: (answer: WriterHandoffAnswer) => void; force?: (taken: boolean) => void } = {};
  const source: WriterTabSource = {
    isWriterTab: () => writer,
    onWriterTabChange: (listener) => (changes.add(listener), () => changes.delete(listener)),
    onPromotionFailed: (listener) => (failures.add(listener), () => failures.delete(listener)),
    requestWriterHandoff: () => new Promise((resolve) => (pending.request = resolve)),
    forceWriterTakeover: () => new Promise((resolve) => (pending.force = resolve)),
  };
  return {
    source,
    pending,
    becomeWriter(next: boolean) {
      writer = next;
      changes.forEach((listener) => listener(next));
    },
    failPromotion: () => failures.forEach((listener) => listener()),
  };
}

let test: TestDatabase;
afterEach(() => {
  cleanup();
  test?.cleanup();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("DatabaseProvider", () => {
  it("runs its set-up before the open and the given steps beside its own after it", async () => {
    test = createTestDatabase("browser");
    registerBatchQuantityResolver(null);
    // The set-up connects a resolver that sets every batch to 4, so a write after the open shows it ran.
    const beforeOpen = vi.fn(() => registerBatchQuantityResolver(async () => ({ stored: 0, quantity: 4 })));
    const step = vi.fn(() => execute("INSERT INTO categories (id, name) VALUES ('c-step', 'from a step')"));
    renderProvider(undefined, { beforeOpen, steps: [["addCategory", step]] });

    expect(await screen.findByText("ready=true readOnly=false desktop=false")).toBeTruthy();
    expect(beforeOpen).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(localStorage.getItem(STORAGE_KEYS.orphanRequeueMarker)).not.toBeNull());
    await waitFor(async () => expect(await query("SELECT name FROM categories")).toEqual([{ name: "from a step" }]));

    await execute("INSERT INTO stock_batches (id, product_id, quantity) VALUES ('b-1', 'p-1', 0)");
    await insert("stock_movements", { stock_batch_id: "b-1", product_id: "p-1", movement_type: "purchase", quantity: 4 });
    expect(await query("SELECT quantity FROM stock_batches")).toEqual([{ quantity: 4 }]);
  });

  it("shows the database error screen with the open's message in place of the page", async () => {
    test = createTestDatabase("browser");
    vi.spyOn(console, "error").mockImplementation(() => {});
    configureDatabaseEnvironment({ ...test.env, loadBrowserEngine: () => Promise.reject(new Error("wasm did not load")) });
    renderProvider();

    expect(await screen.findByRole("heading", { name: "Database Error" })).toBeTruthy();
    expect(screen.getByText("wasm did not load")).toBeTruthy();
    expect(screen.queryByText(/ready=/)).toBeNull();
    expect(screen.getByRole("button", { name: "Retry Connection" })).toBeTruthy();
  });

  it("resets nothing when the saved image cannot be removed", async () => {
    test = createTestDatabase("browser");
    vi.spyOn(console, "error").mockImplementation(() => {});
    configureDatabaseEnvironment({ ...test.env, loadBrowserEngine: () => Promise.reject(new Error("broken")) });
    localStorage.setItem(STORAGE_KEYS.user, JSON.stringify({ id: "u-1" }));
    renderProvider();

    fireEvent.click(await screen.findByRole("button", { name: "Reset App Data" }));
    expect(await screen.findByText("Reset all local data?")).toBeTruthy();
    // jsdom has no IndexedDB, so removing the image fails.
    fireEvent.click(screen.getAllByRole("button", { name: "Reset App Data" }).at(-1)!);

    expect(
      await screen.findByText("Could not clear the local database, so nothing was reset. Close any other Kelvora tabs and try again."),
    ).toBeTruthy();
    expect(localStorage.getItem(STORAGE_KEYS.user)).not.toBeNull();
  });

  it("walks a read-only tab through asking, forcing and becoming the writer", async () => {
    test = createTestDatabase("browser");
    test.persistence.writer = false;
    const lock = scriptedWriterTab(false);
    const step = vi.fn(() => Promise.resolve());
    renderProvider(lock.source, { steps: [["probe", step]] });

    expect(await screen.findByText("ready=true readOnly=true desktop=false")).toBeTruthy();
    expect(screen.getByText(/Read-only tab: Kelvora is already open elsewhere\./)).toBeTruthy();
    // A read-only tab leaves the writes that follow the open to the writer: the steps, which start
    // (all at once) in the same turn that makes the provider ready, did not start.
    expect(step).not.toHaveBeenCalled();
    expect(test.readOnlyWritesBlocked).toBe(0);
    expect(localStorage.getItem(STORAGE_KEYS.orphanRequeueMarker)).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Use this window instead" }));
    expect((screen.getByRole("button", { name: "Asking other window…" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => lock.pending.request!("timeout"));

    fireEvent.click(screen.getByRole("button", { name: "Couldn’t reach it — force takeover" }));
    expect((screen.getByRole("button", { name: "Taking over…" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => lock.pending.force!(false));
    expect(await screen.findByText("Couldn't take over as the writer tab. Try closing the other window manually.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Couldn’t reach it — force takeover" })).toBeTruthy();

    test.persistence.writer = true;
    act(() => lock.becomeWriter(true));
    expect(await screen.findByText("This tab can now save changes.")).toBeTruthy();
    expect(screen.getByText("ready=true readOnly=false desktop=false")).toBeTruthy();
    expect(screen.queryByText(/Read-only tab/)).toBeNull();
    await waitFor(() => expect(localStorage.getItem(STORAGE_KEYS.orphanRequeueMarker)).not.toBeNull());
    expect(step).toHaveBeenCalledTimes(1);

    act(() => lock.becomeWriter(false));
    act(() => lock.failPromotion());
    expect(await screen.findByText("Couldn't reconnect this tab to the local database. Please reload the page.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Couldn’t reach it — force takeover" })).toBeTruthy();
  });

  it("tells the user when a read-only tab refuses a write", async () => {
    test = createTestDatabase("browser");
    renderProvider();
    await screen.findByText(/ready=true/);
    test.persistence.writer = false;
    // The page's own environment announces refusals as app events; the test database counts them.
    configureDatabaseEnvironment({
      ...test.env,
      emitReadOnlyWriteBlocked: () => window.dispatchEvent(new CustomEvent("kelvo_db_read_only_write_blocked")),
    });
    await expect(execute("INSERT INTO categories (id, name) VALUES ('c', 'x')")).rejects.toThrow(/read-only/);
    expect(
      await screen.findByText("This tab is read-only because Kelvora is already open in another tab or window."),
    ).toBeTruthy();
  });
});

describe("createIntervalGate", () => {
  it.each([
    { name: "two events 3 s apart, then one 11 s after the first", times: [0, 3000, 11000], opened: [true, false, true] },
    { name: "events closer than the interval after each opening", times: [0, 9999, 10000, 19999, 20000], opened: [true, false, true, false, true] },
  ])("opens once per 10 s: $name", ({ times, opened }) => {
    let now = 0;
    const gate = createIntervalGate(10_000, () => now);
    expect(times.map((time) => ((now = time), gate()))).toEqual(opened);
  });
});
