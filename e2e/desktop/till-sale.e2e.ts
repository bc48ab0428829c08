// A sale at the checkout screen of the real program: signed in by PIN, a code typed into the search
// field and Enter, paid in cash; kelvora.db then holds the sale, its stock movement and the lowered
// batch, and is sound.
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "manager", store_id: "store-1" };
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";
const SEARCH = "input[aria-label='Search products or SKU']";

/** Presses the first button whose text starts with `text`, inside `scope` when given; false when there is none yet. */
const pressButton = (text: string, scope = "document") =>
  `const root = ${scope}; const button = root && [...root.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(${JSON.stringify(text)}) && !b.disabled);
   if (!button) return false; button.click(); return true;`;

describe("a sale in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("sells a scanned code for cash and leaves the sale, its movement and the lowered batch in a sound kelvora.db", async () => {
    const dirs = makeUserDirs();
    const database = await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized, vat_percentage) VALUES ('store-1', 'Lagos Main', 1, 0);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'manager', 'store-1', 1);
       INSERT INTO products (id, name, selling_price, barcode, store_id) VALUES ('p-ibu', 'ibuprofen', 200, '400500', 'store-1');
       INSERT INTO stock_batches (id, product_id, batch_number, quantity, cost_price, is_active, store_id, created_at)
         VALUES ('b-ibu', 'p-ibu', 'LOT-2', 8, 60, 1, 'store-1', '2026-12-01T08:00:00.000Z');`,
    );

    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.body.textContent.includes('Enter your PIN to unlock')", 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    await session.execute("window.next.router.push('/pos')");
    await session.waitFor(`return document.querySelector("[data-product-id=p-ibu]") !== null`, 20_000);

    await session.typeInto(SEARCH, "400500\uE007");
    await session.waitFor("return document.querySelector('[data-slot=cart-line][data-line-id=p-ibu]') !== null");
    await session.waitFor(pressButton("Charge"));
    await session.waitFor(pressButton("Process Payment", "document.querySelector('[role=dialog]')"));
    await session.waitFor("return document.body.textContent.includes('Transaction completed successfully!')", 20_000);
    // The receipt dialog lays the sale out at once, its barcode drawn.
    await session.waitFor(
      "const receipt = document.querySelector('[role=dialog] [data-slot=receipt]'); return receipt !== null && receipt.textContent.includes('Receipt no:RCT-') && receipt.querySelector('[data-slot=receipt-barcode] rect') !== null",
    );

    await session.close();
    session = undefined;
    expect(sqlite3(database, "SELECT total_amount, payment_method, payment_status, amount_paid FROM sales")).toBe("200.0|cash|completed|200.0");
    expect(sqlite3(database, "SELECT m.movement_type, m.quantity, m.stock_batch_id FROM stock_movements m JOIN sales s ON s.id = m.reference_id")).toBe(
      "sale|-1|b-ibu",
    );
    expect(sqlite3(database, "SELECT quantity FROM stock_batches WHERE id = 'b-ibu'")).toBe("7");
    expect(sqlite3(database, "PRAGMA integrity_check")).toBe("ok");
  });
});
