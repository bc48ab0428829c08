// Opens the till test page signed in over a seeded store, for the till's browser tests.
import path from "node:path";
import type { Page } from "playwright-core";
import { expect } from "vitest";
import type { ServedBrowser } from "../../lib/served-browser";
import { bundleTestPage } from "../../lib/test-page";

export const bundleTillPage = () =>
  bundleTestPage({
    name: "till",
    entry: path.join(import.meta.dirname, "till-page.tsx"),
    styles: path.join(import.meta.dirname, "till-page.css"),
    withSqlEngine: true,
  });

export const STORE_ID = "store-1";

export interface SeedProduct {
  id: string;
  name: string;
  price: number;
  category?: string;
  barcode?: string;
  stock?: number;
}

export interface TillOptions {
  products: SeedProduct[];
  storeColumns?: Record<string, string | number>;
  role?: string;
  services?: { id: string; name: string; price: number; category?: string; code?: string }[];
  viewport?: { width: number; height: number };
  /** Further rows, laid down before the sign-in. */
  statements?: [string, (string | number | null)[]][];
}

/** A signed-in user of the given role (sales staff by default) over the store, its products and one customer. */
export async function openTill(served: ServedBrowser, options: TillOptions): Promise<Page> {
  const page = await (await served.browser.newContext({ viewport: options.viewport ?? { width: 1280, height: 900 } })).newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(`${served.url}/`);
  await page.getByLabel("PIN").waitFor();
  await page.evaluate(
    async ({ storeId, options }) => {
      const { execute, hashPin, insert } = window.tillPage;
      const columns = options.storeColumns ?? {};
      const names = Object.keys(columns);
      await execute(
        `INSERT INTO stores (id, name${names.map((n) => `, ${n}`).join("")}) VALUES (?, 'Main'${names.map(() => ", ?").join("")})`,
        [storeId, ...Object.values(columns)],
      );
      await execute("INSERT INTO users (id, first_name, username, pin, role, store_id, is_active) VALUES ('u-1', 'Bola', 'bola', ?, ?, ?, 1)", [
        await hashPin("1357"),
        options.role ?? "sales_staff",
        storeId,
      ]);
      await execute("INSERT INTO customers (id, first_name, store_id) VALUES ('c-1', 'Ada', ?)", [storeId]);
      const categories = [...new Set(options.products.map((p) => p.category).filter((c): c is string => !!c))];
      for (const name of categories) {
        await execute("INSERT INTO categories (id, name, store_id) VALUES (?, ?, ?)", [`cat-${name}`, name, storeId]);
      }
      for (const p of options.products) {
        await execute("INSERT INTO products (id, name, selling_price, category_id, barcode, store_id) VALUES (?, ?, ?, ?, ?, ?)", [
          p.id, p.name, p.price, p.category ? `cat-${p.category}` : null, p.barcode ?? null, storeId,
        ]);
        const stock = p.stock ?? 20;
        if (stock > 0) {
          await insert("stock_batches", { id: `b-${p.id}`, product_id: p.id, batch_number: `L-${p.id}`, quantity: 0, cost_price: 100, is_active: 1, store_id: storeId });
          await execute("UPDATE stock_batches SET quantity = ? WHERE id = ?", [stock, `b-${p.id}`]);
        }
      }
      for (const [sql, params] of options.statements ?? []) await execute(sql, params);
      for (const s of options.services ?? []) {
        await execute("INSERT INTO services (id, name, price, category, code, store_id, is_active) VALUES (?, ?, ?, ?, ?, ?, 1)", [
          s.id, s.name, s.price, s.category ?? null, s.code ?? null, storeId,
        ]);
      }
    },
    { storeId: STORE_ID, options },
  );
  await page.getByLabel("Username").fill("bola");
  await page.getByLabel("PIN").fill("1357");
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByTestId("signed-in").waitFor();
  expect(errors).toEqual([]);
  return page;
}

/** Taps the first tile of the product, wherever it shows. */
export const tapProduct = (page: Page, id: string) => page.locator(`[data-product-id=${id}]`).first().click();
