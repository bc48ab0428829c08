// Report files in the real program: a report's PDF rendered by the PDF worker lands in the user's
// Downloads, and Print opens the PDF in a window of its own.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { prepareDeviceWithStoredUser } from "../lib/desktop-device";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

const ADA = { id: "u-ada", first_name: "Ada", last_name: "Obi", username: "ada", role: "manager", store_id: "store-1" };
const unlocked = "return document.querySelector('[data-slot=lock-overlay]') === null && document.querySelector('[data-slot=page-content]') !== null";
// The export menu opens from the keyboard, as for a user tabbing to it; Print is a plain button.
const pressInCard = (title: string, label: string) => `const card = [...document.querySelectorAll('[data-slot=report-card]')].find((c) => c.querySelector('h2')?.textContent === '${title}');
  const button = card && [...card.querySelectorAll('button')].find((b) => b.textContent.trim() === '${label}' && !b.disabled);
  if (!button) return false; button.focus();
  if (button.getAttribute('aria-haspopup')) button.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })); else button.click();
  return true;`;

describe("report files in the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("saves the sales report's PDF from the worker into Downloads and opens the printable PDF in its own window", async () => {
    const dirs = makeUserDirs();
    const when = new Date(Date.now() - 2 * 86400000).toISOString();
    await prepareDeviceWithStoredUser(
      dirs,
      ADA,
      `INSERT INTO stores (id, name, is_initialized) VALUES ('store-1', 'Lagos Main', 1);
       INSERT INTO users (id, first_name, last_name, username, pin, role, store_id, is_active) VALUES ('u-ada', 'Ada', 'Obi', 'ada', '1234', 'manager', 'store-1', 1);
       INSERT INTO sales (id, transaction_number, user_id, subtotal, tax_amount, discount_total, total_amount, amount_paid, payment_method, payment_status, transaction_date, created_at, store_id, _deleted)
         VALUES ('s-1', 'TXN-DESK01', 'u-ada', 2500, 0, 0, 2500, 2500, 'cash', 'completed', '${when}', '${when}', 'store-1', 0);`,
    );
    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.body.textContent.includes('Enter your PIN to unlock')", 20_000);
    await session.typeInto("[aria-label=PIN]", "1234");
    await session.waitFor(unlocked, 20_000);
    // Count the workers started and the page renders' log lines, and keep the windows opened.
    await session.execute(`window.__reportTrace = { workers: 0, fallbacks: [], opened: [] };
      const RealWorker = window.Worker;
      window.Worker = class extends RealWorker { constructor(...args) { super(...args); window.__reportTrace.workers += 1; } };
      const warn = console.warn.bind(console);
      console.warn = (...args) => { window.__reportTrace.fallbacks.push(String(args[0])); warn(...args); };
      const open = window.open.bind(window);
      window.open = (...args) => { const opened = open(...args); window.__reportTrace.opened.push({ url: String(args[0]), popup: opened }); return opened; };`);
    await session.execute("window.next.router.push('/reports?tab=reports')");
    await session.waitFor("return document.querySelectorAll('[data-slot=report-card]').length === 6", 20_000);

    await session.waitFor(pressInCard("Detailed Sales Report", "Export"));
    await session.waitFor(`const item = [...document.querySelectorAll('[role=menuitem]')].find((i) => i.textContent.trim() === 'Download PDF');
      if (!item) return false; item.click(); return true;`);
    const saved = path.join(dirs.home, "Downloads", `Sales_Report_${new Date().toISOString().slice(0, 10)}.pdf`);
    const deadline = Date.now() + 20_000;
    while (!existsSync(saved) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
    expect(readFileSync(saved).subarray(0, 5).toString()).toBe("%PDF-");
    const text = execFileSync("pdftotext", [saved, "-"], { encoding: "utf8" });
    expect(text).toContain("Sales Report");
    expect(text).toContain("TXN-DESK01");
    expect(text).toContain("Page 1 of 1");
    expect(await session.execute("return { workers: window.__reportTrace.workers, fallbacks: window.__reportTrace.fallbacks }")).toEqual({ workers: 1, fallbacks: [] });

    await session.waitFor(pressInCard("Detailed Sales Report", "Print"));
    await session.waitFor("return window.__reportTrace.opened.length === 1", 20_000);
    const popup = await session.execute<{ url: string; shown: boolean }>(
      "const [entry] = window.__reportTrace.opened; return { url: entry.url, shown: entry.popup !== null && !entry.popup.closed };",
    );
    expect(popup.url).toMatch(/^blob:/);
    expect(popup.shown).toBe(true);
    expect(await session.execute("return window.__reportTrace.workers")).toBe(2);
  });
});
