// The catalog's files in the real program: a CSV export saved into Downloads as built, and an XLSX
// picked through the real file input whose numeric barcode is stored as text.
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import ExcelJS from "exceljs";
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "manager", store_id: "store-1" };
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";
const pressButton = (text: string, scope = "document") =>
  `const root = ${scope}; const button = root && [...root.querySelectorAll('button')].find((b) => [b.textContent.trim(), b.getAttribute('aria-label') ?? ''].some((name) => name.startsWith(${JSON.stringify(text)})) && !b.disabled);
   if (!button) return false; button.click(); return true;`;
const pressMenuItem = (text: string) =>
  `const item = [...document.querySelectorAll('[role=menuitem]')].find((i) => i.textContent.trim() === ${JSON.stringify(text)});
   if (!item) return false; item.click(); return true;`;
const openMenu = (text: string) =>
  `const trigger = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(text)});
   if (!trigger) return false; trigger.focus(); trigger.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); return true;`;
const DIALOG = "document.querySelector('[role=dialog]')";

async function settledFile(file: string, timeoutMs = 20_000): Promise<Buffer> {
  const deadline = Date.now() + timeoutMs;
  let lastSize = -1;
  while (Date.now() < deadline) {
    if (existsSync(file)) {
      const size = statSync(file).size;
      if (size > 0 && size === lastSize) return readFileSync(file);
      lastSize = size;
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  throw new Error(`${file} was not written`);
}

describe("catalog files in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("exports a CSV into Downloads and imports an XLSX through the file input", async () => {
    const dirs = makeUserDirs();
    const database = await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'manager', 'store-1', 1);
       INSERT INTO products (id, name, selling_price, barcode, reorder_level, show_online, store_id) VALUES ('p-amx', 'amoxil caps', 1500, '501234567890', 10, 1, 'store-1');`,
    );
    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.body.textContent.includes('Enter your PIN to unlock')", 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    await session.execute("window.next.router.push('/inventory/catalog')");
    await session.waitFor("return document.querySelector('[data-slot=catalog-toolbar]') !== null && document.body.textContent.includes('AMOXIL CAPS')", 20_000);

    await session.waitFor(openMenu("Export"));
    await session.waitFor(pressMenuItem("Export as CSV"));
    await session.waitFor(pressButton("Export", DIALOG));
    const downloads = path.join(dirs.home, "Downloads");
    await session.waitFor("return document.body.textContent.includes('Exported 1 product')", 20_000);
    const [exported] = readdirSync(downloads).filter((name) => /^Kelvora_Lagos-Main_Products_\d{4}-\d{2}-\d{2}_\d{4}\.csv$/.test(name));
    expect((await settledFile(path.join(downloads, exported))).toString("utf8")).toBe(
      "Product Name,Category,Supplier,Barcode,Cost Price,Selling Price,Stock Quantity,Reorder Level,Show in Online Store\r\nAMOXIL CAPS,,,501234567890,0,1500,0,10,Yes",
    );
    await session.waitFor("return document.querySelector('[data-slot=loading-overlay]') === null");

    const book = new ExcelJS.Workbook();
    const sheet = book.addWorksheet("Products");
    sheet.addRow(["Product Name", "Barcode", "Qty", "Selling Price"]);
    sheet.addRow(["Panadol", 5012345678900, 30, 250]);
    const workbook = path.join(dirs.home, "products.xlsx");
    writeFileSync(workbook, Buffer.from(await book.xlsx.writeBuffer()));
    await session.waitFor(pressButton("Import"));
    await session.waitFor("return document.querySelector('[aria-label=\"Spreadsheet file\"]') !== null");
    await session.typeInto("[aria-label='Spreadsheet file']", workbook);
    await session.waitFor(pressButton("Import 1 Row", DIALOG), 20_000);
    await session.waitFor("return document.body.textContent.includes('1 product created, 0 updated, 0 skipped.')", 20_000);
    await session.close();
    session = undefined;
    expect(sqlite3(database, "SELECT barcode, typeof(barcode) FROM products WHERE name = 'panadol'")).toBe("5012345678900|text");
    expect(sqlite3(database, "SELECT b.batch_number, b.quantity FROM stock_batches b JOIN products p ON p.id = b.product_id WHERE p.name = 'panadol'")).toBe(
      "Opening Stock|30",
    );
  });
});
