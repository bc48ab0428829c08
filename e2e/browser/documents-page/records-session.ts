// Opens the sale-records test page signed in over a seeded store, for the records' browser tests.
import path from "node:path";
import type { Page } from "playwright-core";
import type { ServedBrowser } from "../../lib/served-browser";
import { bundleTestPage } from "../../lib/test-page";

export const bundleRecordsPage = () =>
  bundleTestPage({
    name: "documents",
    entry: path.join(import.meta.dirname, "documents-page.tsx"),
    styles: path.join(import.meta.dirname, "documents-page.css"),
    withSqlEngine: true,
  });

export type Statement = [sql: string, params?: (string | number | null)[]];

/**
 * A tab of the page over store-1 ("Corner Pharmacy", VAT 7.5 %, tax number TIN-0042) with the
 * users "bola" (the given role) and "kemi" (auditor), both PIN 1357, after `statements`; signed in as `username`.
 */
export async function openRecordsPage(served: ServedBrowser, statements: Statement[], username = "bola", role = "store_owner"): Promise<Page> {
  const page = await (await served.browser.newContext({ timezoneId: "Africa/Lagos", viewport: { width: 1280, height: 900 } })).newPage();
  await page.goto(`${served.url}/`);
  await page.getByLabel("PIN").waitFor();
  await page.evaluate(
    async ({ statements, role }) => {
      const { execute, hashPin } = window.documentsPage;
      const pin = await hashPin("1357");
      await execute(
        "INSERT INTO stores (id, name, address, show_address_on_receipt, tax_number, vat_percentage) VALUES ('store-1', 'Corner Pharmacy', '12 Allen Avenue, Ikeja', 1, 'TIN-0042', 7.5)",
      );
      await execute(
        `INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES
           ('u-1', 'Bola', 'Ade', 'bola', ?, ?, 'store-1', 1), ('u-2', 'Kemi', 'Lawal', 'kemi', ?, 'auditor', 'store-1', 1)`,
        [pin, role, pin],
      );
      for (const [sql, params] of statements) await execute(sql, params ?? []);
    },
    { statements, role },
  );
  await page.getByLabel("Username").fill(username);
  await page.getByLabel("PIN").fill("1357");
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByTestId("signed-in").waitFor();
  return page;
}

/** Waits for the next print frame to hold a laid-out document and answers that document's markup. */
export function nextPrintedDocument(page: Page): Promise<string> {
  return page.evaluate(
    () =>
      new Promise<string>((resolve) => {
        const look = () => {
          const frame = document.querySelector<HTMLIFrameElement>("iframe[title=Print]");
          const doc = frame?.contentDocument;
          const receipt = doc?.querySelector("[data-slot=receipt]");
          const code = receipt?.querySelector("[data-slot=receipt-barcode]");
          if (doc && receipt && (!code || code.childElementCount > 0)) resolve(doc.documentElement.outerHTML);
          else requestAnimationFrame(look);
        };
        look();
      }),
  );
}
