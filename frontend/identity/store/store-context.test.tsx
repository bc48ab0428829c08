// @vitest-environment jsdom
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, getActiveStoreId, query } from "@/data/db";
import { createTestDatabase, ENGINES, type TestDatabase } from "@/data/testing/test-database";
import { QueryProvider } from "@/foundation/query/query-provider";
import { queryClient } from "@/foundation/query/query-client";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { AuthProvider } from "../session/auth-provider";
import { resetSessionStore } from "../session/session-store";
import { useDisplayName } from "./display-case";
import { StoreProvider, useStore, type StoreContextValue } from "./store-provider";

let context: StoreContextValue | null = null;

function Probe() {
  const store = useStore();
  const show = useDisplayName();
  context = store;
  return (
    <p data-testid="probe">
      {store.loading ? "loading" : `${store.storeProfile?.id ?? "none"}|${store.t("registration_number")}|${show("paracetamol tablets")}`}
    </p>
  );
}

function renderStore() {
  return render(
    <QueryProvider>
      <AuthProvider>
        <StoreProvider>
          <Probe />
        </StoreProvider>
      </AuthProvider>
    </QueryProvider>,
  );
}

const probe = () => screen.getByTestId("probe").textContent;

function storeUser(storeId?: string) {
  const user = { id: "u-1", first_name: "Ada", last_name: "", username: "ada", role: "manager", ...(storeId ? { store_id: storeId } : {}) };
  window.localStorage.setItem(STORAGE_KEYS.user, JSON.stringify(user));
}

describe.each(ENGINES)("store context (%s engine)", (engine) => {
  let db: TestDatabase;
  beforeEach(async () => {
    window.localStorage.clear();
    document.documentElement.className = "";
    resetSessionStore();
    queryClient.clear();
    context = null;
    db = createTestDatabase(engine);
    await execute(
      `INSERT INTO stores (id, name, store_type, uppercase_display_enabled, _deleted) VALUES
         ('store-gone', 'Closed', 'grocery', 1, 1), ('store-1', 'Main', NULL, 0, 0), ('store-2', 'Annex', 'grocery', 1, 0)`,
    );
  });
  afterEach(() => {
    cleanup();
    db.cleanup();
  });

  it("falls back from a deleted stored store to the first live store for a store-less user", async () => {
    storeUser();
    window.localStorage.setItem(STORAGE_KEYS.activeStoreId, "store-gone");
    renderStore();
    await waitFor(() => expect(probe()).toBe("store-1|NAFDAC Number|Paracetamol Tablets"));
    await waitFor(() => expect(window.localStorage.getItem(STORAGE_KEYS.activeStoreId)).toBe("store-1"));
    expect(getActiveStoreId()).toBe("store-1");
    await waitFor(() => expect(context?.availableStores.map((store) => store.id)).toEqual(["store-1", "store-2"]));
  });

  it("gives a user tied to a deleted store no profile", async () => {
    storeUser("store-gone");
    renderStore();
    await waitFor(() => expect(probe()).toBe("none|NAFDAC Number|PARACETAMOL TABLETS"));
    expect(getActiveStoreId()).toBe("store-gone");
    expect(context?.availableStores).toEqual([]);
  });

  it("saves the theme on the store row and puts its class on the document root", async () => {
    storeUser("store-2");
    document.documentElement.classList.add("theme-ocean", "dark");
    renderStore();
    await waitFor(() => expect(probe()).toBe("store-2|Registration No.|PARACETAMOL TABLETS"));
    await execute("DELETE FROM _sync_queue");
    await act(() => context!.setTheme("ruby"));
    await waitFor(() => expect(document.documentElement.className).toBe("dark theme-ruby"));
    const queued = await query<{ operation: string; payload: string }>("SELECT operation, payload FROM _sync_queue WHERE table_name = 'stores'");
    expect(queued).toHaveLength(1);
    expect(queued[0].operation).toBe("UPDATE");
    expect(JSON.parse(queued[0].payload)).toMatchObject({ theme: "ruby" });

    await act(() => context!.setTheme("default"));
    await waitFor(() => expect(document.documentElement.className).toBe("dark"));
  });

  it("switches store without a reload and reads the new store's row", async () => {
    storeUser();
    renderStore();
    await waitFor(() => expect(probe()).toMatch(/^store-1\|/));
    window.localStorage.setItem(STORAGE_KEYS.suggestions, '{"store":{}}');
    await act(() => context!.switchStore("store-2"));
    expect(window.localStorage.getItem(STORAGE_KEYS.suggestions)).toBeNull();
    await waitFor(() => expect(probe()).toBe("store-2|Registration No.|PARACETAMOL TABLETS"));
    expect(window.localStorage.getItem(STORAGE_KEYS.activeStoreId)).toBe("store-2");
    await waitFor(() => expect(context?.isSwitchingStore).toBe(false));
  });
});
