// The catalog's import, export and labels on the real catalog page of the browser build, signed in
// by PIN: files through the import dialog, a CSV export with chosen columns, and the label
// documents handed to print, rendered to PDF and read back.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import type Database from "better-sqlite3";
import ExcelJS from "exceljs";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { expectNoSeriousA11yViolationsInBothModes } from "../lib/a11y";
import { capturePrintFrames, nextPrinted, renderPrinted } from "../lib/print-capture";
import { useServedBrowser } from "../lib/served-browser";
import { deviceImage, deviceUser, openSignedIn, storedRows } from "../lib/signed-in-device";

const MANAGER = deviceUser("manager");
const HEADERS = ["Item Name", "Dept [note]", "Qty", "Price (%)", "Price"];

function addProduct(db: Database.Database, id: string, name: string, barcode: string | null, price = 1500) {
  db.prepare("INSERT INTO products (id, name, barcode, selling_price, store_id, created_at) VALUES (?, ?, ?, ?, 'store-1', '2026-12-01T08:00:00Z')").run(
    id,
    name,
    barcode,
    price,
  );
}

describe("catalog spreadsheets and labels in the browser", () => {
  const served = useServedBrowser();

  async function openCatalog(seed?: (db: Database.Database) => void) {
    const { page, errors } = await openSignedIn(served, "/inventory/catalog", {
      user: MANAGER,
      database: deviceImage({ users: [MANAGER], seed }),
      viewport: { width: 1280, height: 900 },
      acceptDownloads: true,
    });
    await page.locator("[data-slot=catalog-toolbar]").waitFor();
    return { page, errors };
  }

  async function importFile(page: Page, file: { name: string; mimeType: string; buffer: Buffer }) {
    await page.getByRole("button", { name: "Import", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "Import products" });
    await dialog.getByLabel("Spreadsheet file").setInputFiles(file);
    return dialog;
  }

  it("imports a CSV and an XLSX through the dialog", async () => {
    const { page, errors } = await openCatalog();
    const csv = [HEADERS.join(","), "Amoxil,Antibiotics,12,10,400", "Gauze,Dressings,0,5,90"].join("\r\n");
    let dialog = await importFile(page, { name: "stock.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
    await dialog.getByText("We matched 3 of 5 columns automatically. Review or correct any below.").waitFor();
    expect(await dialog.getByLabel("Dept [note]").inputValue()).toBe("ignore");
    expect(await dialog.getByLabel("Price (%)").inputValue()).toBe("selling_price");
    await expectNoSeriousA11yViolationsInBothModes(page, "import mapping step");
    await dialog.getByRole("button", { name: "Import 2 Rows" }).click();
    await dialog.getByText("2 products created, 0 updated, 0 skipped.").waitFor();
    await dialog.getByRole("button", { name: "Done" }).click();
    await expect
      .poll(() => storedRows(page, "SELECT p.name, p.selling_price, COALESCE(SUM(b.quantity), 0) AS stock FROM products p LEFT JOIN stock_batches b ON b.product_id = p.id GROUP BY p.id ORDER BY p.name"))
      .toEqual([
        { name: "amoxil", selling_price: 10, stock: 12 },
        { name: "gauze", selling_price: 5, stock: 0 },
      ]);

    const book = new ExcelJS.Workbook();
    book.addWorksheet("Notes").addRow(["Read me first"]);
    const sheet = book.addWorksheet("Products");
    sheet.addRow(["Product Name", "Barcode", "Qty", "Selling Price"]);
    sheet.addRow(["Panadol", 5012345678900, 30, 250]);
    dialog = await importFile(page, { name: "stock.xlsx", mimeType: "application/octet-stream", buffer: Buffer.from(await book.xlsx.writeBuffer()) });
    await dialog.getByText("This file has 2 sheets. Select the one with your product list.").waitFor();
    await dialog.getByLabel("Select a sheet").selectOption("Products");
    await dialog.getByText("We matched 4 of 4 columns automatically. Review or correct any below.").waitFor();
    await dialog.getByRole("button", { name: "Import 1 Row" }).click();
    await dialog.getByText("1 product created, 0 updated, 0 skipped.").waitFor();
    await expect.poll(() => storedRows(page, "SELECT barcode, typeof(barcode) AS kind FROM products WHERE name = 'panadol'")).toEqual([{ barcode: "5012345678900", kind: "text" }]);
    await dialog.getByRole("button", { name: "Done" }).click();

    dialog = await importFile(page, { name: "old.XLS", mimeType: "application/vnd.ms-excel", buffer: Buffer.from("x") });
    await dialog.getByText("Legacy .xls files aren't supported.", { exact: false }).waitFor();
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("exports the chosen columns as CSV and remembers them", async () => {
    const { page, errors } = await openCatalog((db) => {
      addProduct(db, "p-1", "amoxil", "501");
      addProduct(db, "p-2", "=cmd", null);
    });
    await page.getByRole("button", { name: "Export", exact: true }).click();
    await page.getByRole("menuitem", { name: "Export as CSV" }).click();
    const dialog = page.getByRole("dialog", { name: "Choose columns to export" });
    for (const column of ["Category", "Supplier", "Cost Price", "Selling Price", "Stock Quantity", "Reorder Level", "Show in Online Store"]) {
      await dialog.getByRole("checkbox", { name: column, exact: true }).click();
    }
    await expectNoSeriousA11yViolationsInBothModes(page, "export columns dialog");
    const [download] = await Promise.all([page.waitForEvent("download"), dialog.getByRole("button", { name: "Export" }).click()]);
    expect(download.suggestedFilename()).toMatch(/^Kelvora_Lagos-Main_Products_\d{4}-\d{2}-\d{2}_\d{4}\.csv$/);
    expect(fs.readFileSync((await download.path())!, "utf8")).toBe("Product Name,Barcode\r\n'=CMD,\r\nAMOXIL,501");
    await page.getByText("Exported 2 products").waitFor();
    expect(await page.evaluate(() => localStorage.getItem("klv_export_columns"))).toBe('["name","barcode"]');

    await page.locator("[data-slot=loading-overlay]").waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Export", exact: true }).click();
    await page.getByRole("menuitem", { name: "Export as XLSX" }).click();
    const checked = await dialog.getByRole("checkbox", { checked: true }).evaluateAll((boxes) => boxes.map((box) => box.id));
    expect(checked).toHaveLength(2);
    expect(await dialog.getByRole("checkbox", { name: "Product Name" }).isChecked()).toBe(true);
    expect(await dialog.getByRole("checkbox", { name: "Barcode" }).isChecked()).toBe(true);
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("asks about duplicate rows, exports a PDF of the listed products and hides them online", async () => {
    const { page, errors } = await openCatalog((db) => {
      db.prepare("UPDATE stores SET online_store_enabled = 1").run();
      addProduct(db, "p-1", "amoxil", "501");
      addProduct(db, "p-2", "aspirin", "502");
      addProduct(db, "p-3", "gauze", "503");
      db.prepare("UPDATE products SET show_online = 1").run();
    });
    const csv = ["Name,Barcode,Price", "Zinc,900,10", "Zinc tablets,900,12"].join("\n");
    const dialog = await importFile(page, { name: "dupes.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
    await dialog.getByRole("button", { name: "Import 2 Rows" }).click();
    await dialog.getByText("1 product name appears more than once in this file with the same category.", { exact: false }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "import duplicates step");
    await dialog.getByRole("button", { name: "Import Anyway" }).click();
    await dialog.getByText("1 product created, 1 updated, 0 skipped.").waitFor();
    await dialog.getByRole("button", { name: "Done" }).click();
    await expect.poll(() => storedRows(page, "SELECT name, selling_price FROM products WHERE barcode = '900'")).toEqual([{ name: "zinc tablets", selling_price: 12 }]);

    await page.getByLabel("Search by name or SKU").fill("aspirin");
    await page.getByRole("row", { name: /GAUZE/ }).waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Export", exact: true }).click();
    await page.getByText("Filter active: exports 1 shown product").waitFor();
    await page.getByRole("menuitem", { name: "Export as PDF" }).click();
    const [download] = await Promise.all([page.waitForEvent("download"), page.getByRole("dialog", { name: "Choose columns to export" }).getByRole("button", { name: "Export" }).click()]);
    expect(download.suggestedFilename()).toMatch(/_Products_.*\.pdf$/);
    const text = execFileSync("pdftotext", [(await download.path())!, "-"], { encoding: "utf8" });
    expect(text).toMatch(/Product Export[\s\S]*1 filtered product[\s\S]*ASPIRIN/);
    expect(text).not.toContain("GAUZE");
    await page.getByText("Exported 1 filtered product").waitFor();
    await page.locator("[data-slot=loading-overlay]").waitFor({ state: "detached" });

    await page.getByRole("button", { name: "Online" }).click();
    await page.getByRole("menuitem", { name: "Hide online" }).click();
    const confirm = page.getByRole("dialog", { name: "Hide these products online?" });
    await confirm.getByText("This removes the 1 product currently shown from your public storefront.", { exact: false }).waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "hide online confirmation");
    await confirm.getByRole("button", { name: "Hide online" }).click();
    await page.getByText("1 product hidden from your online store").waitFor();
    await expect.poll(() => storedRows(page, "SELECT name FROM products WHERE show_online = 0 ORDER BY name")).toEqual([{ name: "aspirin" }]);
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("caps a label job at 2000 labels", async () => {
    const { page, errors } = await openCatalog((db) => {
      for (let n = 0; n < 90; n++) addProduct(db, `p-${n}`, `product ${n}`, `50${String(n).padStart(10, "0")}`);
    });
    await page.getByRole("button", { name: "Print labels" }).click();
    const dialog = page.getByRole("dialog", { name: "Print labels for 90 products" });
    await dialog.getByLabel("Labels per product").fill("24");
    await dialog.getByText("That is 2160 labels; the most one job can print is 2000. Narrow the product list or print fewer copies.").waitFor();
    expect(await dialog.getByRole("button", { name: "Print 2160 labels" }).isDisabled()).toBe(true);
    await dialog.getByLabel("Labels per product").fill("22");
    expect(await dialog.getByRole("button", { name: "Print 1980 labels" }).isEnabled()).toBe(true);
    await expectNoSeriousA11yViolationsInBothModes(page, "bulk label dialog");
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("prints roll labels one to a 50 x 25 mm page and A4 sheets from a start position", async () => {
    const { page, errors } = await openCatalog((db) => addProduct(db, "p-1", "amoxil caps", "501234567890"));
    await capturePrintFrames(page);
    const openLabels = async () => {
      await page.getByRole("row", { name: /AMOXIL CAPS/ }).click({ button: "right" });
      await page.getByRole("menuitem", { name: "Print barcode label" }).click();
      return page.getByRole("dialog", { name: "Print Barcode Labels" });
    };

    let dialog = await openLabels();
    await dialog.getByText("NGN 1,500").first().waitFor();
    await dialog.getByRole("radio", { name: /Label roll/ }).check();
    await dialog.getByLabel("Number of labels").fill("3");
    await dialog.getByText("3 labels on 3 roll labels").waitFor();
    await expectNoSeriousA11yViolationsInBothModes(page, "label dialog");
    await dialog.getByRole("button", { name: "Print 3 labels" }).click();
    const roll = await renderPrinted(served.browser, await nextPrinted(page, 1), served.url);
    expect(roll.pages).toBe(3);
    expect(roll.sizes).toEqual(Array(3).fill({ width: 50, height: 25 }));
    for (const n of [1, 2, 3]) expect(roll.text(n)).toMatch(/AMOXIL CAPS[\s\S]*501234567890[\s\S]*NGN 1,500/);
    expect(roll.text(1)).not.toMatch(/Catalog|Import/);
    await page.getByText("Printing 3 labels for AMOXIL CAPS").waitFor();

    dialog = await openLabels();
    await dialog.getByRole("radio", { name: /A4 sheet/ }).check();
    await dialog.getByLabel("Number of labels").fill("5");
    await dialog.getByLabel("Start at position").fill("23");
    await dialog.getByLabel("Start at position").blur();
    await dialog.getByText("5 labels on 2 A4 sheets").waitFor();
    await dialog.getByRole("button", { name: "Print 5 labels" }).click();
    const html = await nextPrinted(page, 2);
    expect(html.match(/class="klv-label klv-label-empty"/g)).toHaveLength(22);
    const a4 = await renderPrinted(served.browser, html, served.url);
    expect(a4.pages).toBe(2);
    expect(a4.sizes[0]).toEqual({ width: 210, height: 297 });
    expect(a4.text(1).match(/NGN 1,500/g)).toHaveLength(2);
    expect(a4.text(2).match(/NGN 1,500/g)).toHaveLength(3);
    expect(await page.evaluate(() => localStorage.getItem("label_print_layout"))).toBe("a4");
    expect(errors).toEqual([]);
    await page.context().close();
  });
});
