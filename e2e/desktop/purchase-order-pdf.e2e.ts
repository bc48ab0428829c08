// A purchase order's PDF from the real program: "Download PDF" in the order's side panel saves it
// into the user's Downloads under the order number, with the vendor, the lines and the total.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "admin", store_id: "store-1" };
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";
const ORDER_ID = "f00dcafe-0000-4000-8000-000000000001";

describe("a purchase order's PDF in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("saves PO-<group>.pdf into Downloads with the vendor, the lines in capitals and the total", async () => {
    const dirs = makeUserDirs();
    await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'admin', 'store-1', 1);
       INSERT INTO suppliers (id, name, store_id) VALUES ('s-1', 'Emzor Depot', 'store-1');
       INSERT INTO products (id, name, units_per_bulk, store_id) VALUES ('p-1', 'amoxicillin 500mg', 12, 'store-1'), ('p-2', 'gauze roll', 10, 'store-1');
       INSERT INTO purchase_orders (id, supplier_id, ordered_by, status, type, total_amount, created_at, order_date, store_id, _deleted)
         VALUES ('${ORDER_ID}', 's-1', 'u-ada', 'sent', 'standard', 4950.5, '2026-12-02T09:00:00.000Z', '2026-12-02T09:00:00.000Z', 'store-1', 0);
       INSERT INTO purchase_order_items (id, po_id, product_id, bulk_quantity, units_per_bulk, unit_cost, subtotal, quantity_received, created_at, store_id, _deleted) VALUES
         ('l-1', '${ORDER_ID}', 'p-1', 3, 12, 1200, 3600, 0, '2026-12-02T09:00:00.000Z', 'store-1', 0),
         ('l-2', '${ORDER_ID}', 'p-2', 5, 10, 270.1, 1350.5, 0, '2026-12-02T09:00:01.000Z', 'store-1', 0);`,
    );
    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.body.textContent.includes('Enter your PIN to unlock')", 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    await session.execute(`window.next.router.push('/procurement?selected=${ORDER_ID}')`);
    await session.waitFor("return document.querySelector('[data-slot=order-detail-panel]')?.textContent.includes('gauze roll') === true", 20_000);
    await session.waitFor(`const button = [...document.querySelectorAll('[data-slot=order-actions] button')].find((b) => b.textContent.trim() === 'Download PDF');
      if (!button || button.disabled) return false; button.click(); return true;`);
    await session.waitFor("return document.body.textContent.includes('PO downloaded successfully')", 20_000);

    const saved = path.join(dirs.home, "Downloads", "PO-F00DCAFE.pdf");
    const deadline = Date.now() + 15_000;
    while (!existsSync(saved) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
    expect(readFileSync(saved).subarray(0, 5).toString()).toBe("%PDF-");
    const text = execFileSync("pdftotext", ["-layout", saved, "-"], { encoding: "utf8" });
    expect(text).toContain("Purchase Order PO-F00DCAFE");
    expect(text).toContain("Emzor Depot");
    expect(text).toMatch(/AMOXICILLIN 500MG\s+3\s+NGN 1,200\s+NGN 3,600/);
    expect(text).toMatch(/GAUZE ROLL\s+5\s+NGN 270\.1\s+NGN 1,350\.5/);
    expect(text).toMatch(/Total\s+NGN 4,950\.5/);
  });
});
