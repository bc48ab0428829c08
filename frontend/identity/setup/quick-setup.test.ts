// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { execute, query } from "@/data/db";
import { createTestDatabase, type TestDatabase } from "@/data/testing/test-database";
import { update } from "@/data/writes";
import { saveQuickSetup, shouldOfferQuickSetup, storeSlugOf, type QuickSetupConditions } from "./quick-setup";

const OFFERED: QuickSetupConditions = {
  storeLoaded: true,
  pathname: "/dashboard",
  isInitialized: false,
  signedIn: true,
  isAdmin: true,
  cloudLinked: false,
  recordCount: 0,
};

describe("quick setup", () => {
  it.each<[string, Partial<QuickSetupConditions>, boolean]>([
    ["a fresh unlinked store's admin", {}, true],
    ["a trailing slash on a workspace page", { pathname: "/inventory/" }, true],
    ["a cloud-linked device", { cloudLinked: true }, false],
    ["a store with a product or sale", { recordCount: 1 }, false],
    ["before the records are counted", { recordCount: null }, false],
    ["an initialised store", { isInitialized: true }, false],
    ["a user who is not an admin", { isAdmin: false }, false],
    ["nobody signed in", { signedIn: false }, false],
    ["the store still loading", { storeLoaded: false }, false],
    ["the sign-in page", { pathname: "/login/" }, false],
    ["the setup page", { pathname: "/setup" }, false],
    ["the start page", { pathname: "/" }, false],
  ])("decides for %s", (_label, change, offered) => {
    expect(shouldOfferQuickSetup({ ...OFFERED, ...change })).toBe(offered);
  });

  it.each([
    ["  My   Store!! ", /^my-store-[0-9a-z]{4}$/],
    ["--Café & Co. 24/7--", /^caf-co-24-7-[0-9a-z]{4}$/],
  ])("makes %j an address of letter and digit runs", (name, pattern) => {
    expect(storeSlugOf(name)).toMatch(pattern);
  });

  describe("saving", () => {
    let db: TestDatabase;
    beforeEach(async () => {
      db = createTestDatabase("browser");
      await execute("INSERT INTO stores (id, name, store_slug) VALUES ('store-1', 'Old', NULL), ('store-2', 'Other', 'my-store-0000')");
    });
    afterEach(() => {
      vi.restoreAllMocks();
      db.cleanup();
    });

    const answers = { storeType: "grocery", name: "My Store", location: "Ikeja", address: "1 Allen Ave", phone: "0803", showRetailSuggestions: false };
    const save = (patch: Record<string, unknown>) => update("stores", "store-1", patch as never);

    it("tries a new address once when the random one is taken", async () => {
      const random = vi.spyOn(crypto, "getRandomValues");
      random.mockImplementationOnce((bytes) => (bytes as Uint8Array).fill(0));
      await saveQuickSetup(answers, save);
      const [row] = await query<{ store_slug: string }>("SELECT store_type, name, store_slug, is_initialized, show_retail_suggestions FROM stores WHERE id = 'store-1'");
      expect(row).toEqual({ store_type: "grocery", name: "My Store", store_slug: expect.stringMatching(/^my-store-[0-9a-z]{4}$/), is_initialized: 1, show_retail_suggestions: 0 });
      expect(row.store_slug).not.toBe("my-store-0000");
    });

    it("gives up after the second clash", async () => {
      vi.spyOn(crypto, "getRandomValues").mockImplementation((bytes) => (bytes as Uint8Array).fill(0));
      await expect(saveQuickSetup(answers, save)).rejects.toThrow(/UNIQUE constraint failed/);
      await expect(query("SELECT is_initialized FROM stores WHERE id = 'store-1'")).resolves.toEqual([{ is_initialized: 0 }]);
    });
  });
});
