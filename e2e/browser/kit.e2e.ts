import { mkdirSync } from "node:fs";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterEach, describe, expect, it } from "vitest";
import { cascadeMismatches, colorQuery, computeColors, dropOklchRules, readColorSheet, themesOf, twinMismatches } from "../kit/colors";
import { buildKitPage } from "../kit/build";
import { expectNoSeriousA11yViolations } from "../lib/a11y";
import { drawnFamilies } from "../lib/fonts";
import { useServedBrowser } from "../lib/served-browser";

const SCREENSHOT_DIR = path.resolve(import.meta.dirname, "../../test-results/kit");

describe("interface kit in chromium", () => {
  const served = useServedBrowser(buildKitPage);
  let page: Page;
  let pageErrors: string[];

  async function openKit(viewport = { width: 1200, height: 900 }): Promise<Page> {
    page = await served.browser.newPage({ viewport });
    pageErrors = [];
    page.on("pageerror", (error) => pageErrors.push(error.message));
    await page.goto(`${served.url}/`);
    await page.getByTestId("showcase").waitFor();
    return page;
  }

  afterEach(async () => {
    expect(pageErrors).toEqual([]);
    await page?.close();
  });

  const reported = async (id: string) => JSON.parse((await page.getByTestId(id).textContent()) || "null");

  describe("colours", () => {
    // The sheet as the engine read it: hexadecimal first, OKLCH where understood.
    async function expectCascade(notation: "hex" | "oklch") {
      const sheet = await page.evaluate(readColorSheet);
      expect(sheet.hex.length).toBeGreaterThan(0);
      for (const theme of themesOf(sheet)) {
        for (const mode of ["light", "dark"] as const) {
          // Where OKLCH is understood its block wins; the hexadecimal declarations fill in the rest.
          const blocks = notation === "hex" ? sheet.hex : [...sheet.hex, ...sheet.oklch];
          const computed = await page.evaluate(computeColors, colorQuery(blocks, theme, mode));
          expect(cascadeMismatches(blocks, theme, mode, computed)).toEqual([]);
          if (notation === "hex") for (const value of Object.values(computed.variables)) expect(value).toMatch(/^rgb/);
        }
      }
    }

    it("writes each hexadecimal colour and its OKLCH twin alike", async () => {
      await openKit();
      const sheet = await page.evaluate(readColorSheet);
      expect(sheet.oklch.length).toBeGreaterThan(0);
      expect(twinMismatches(sheet)).toEqual([]);
    });

    it("gives every variable its OKLCH value in light, dark and each theme", async () => {
      await openKit();
      await expectCascade("oklch");
    });

    it("falls back to the hexadecimal values where OKLCH is not understood", async () => {
      await openKit();
      expect(await page.evaluate(dropOklchRules)).toBeGreaterThan(0);
      await expectCascade("hex");
    });

    it("paints midnight's primary buttons gold with dark text, and keeps emerald green in dark mode", async () => {
      await openKit();
      const paint = (classes: string) =>
        page.evaluate((names) => {
          document.documentElement.className = names;
          // Buttons ease between colours; read the colours they settle on.
          for (const animation of document.getAnimations()) if (animation instanceof CSSTransition) animation.finish();
          const button = getComputedStyle(document.querySelector("[data-testid=button-default]")!);
          const body = getComputedStyle(document.body);
          return { background: button.backgroundColor, text: button.color, page: body.backgroundColor };
        }, classes);
      const literal = (color: string) =>
        page.evaluate((value) => {
          const probe = document.createElement("div");
          probe.style.color = value;
          document.body.append(probe);
          const computed = getComputedStyle(probe).color;
          probe.remove();
          return computed;
        }, color);

      const midnight = await paint("light theme-midnight");
      expect(midnight.background).toBe(await literal("oklch(69.6% .151 77.212)"));
      expect(midnight.text).toBe(await literal("oklch(14.5% 0 0)"));
      const emeraldDark = await paint("dark theme-emerald");
      expect(emeraldDark.background).toBe(await literal("oklch(50% .194 149.214)"));
      expect(emeraldDark.page).toBe(await literal("oklch(14.5% 0 0)"));
    });

    it("makes translucent tints transparent where colour mixing is missing", async () => {
      await openKit();
      const badgeBackground = () => page.getByTestId("tint-badge").evaluate((badge) => getComputedStyle(badge).backgroundColor);
      expect(await badgeBackground()).not.toBe("rgba(0, 0, 0, 0)");
      // Chromium mixes colours, so apply the rules that such a web view would use, as it would.
      const applied = await page.evaluate(() => {
        const texts: string[] = [];
        const walk = (rules: CSSRuleList) => {
          for (const rule of Array.from(rules)) {
            if (rule instanceof CSSSupportsRule && rule.conditionText.startsWith("not (color: color-mix")) {
              texts.push(...Array.from(rule.cssRules, (inner) => inner.cssText));
            } else if (rule instanceof CSSGroupingRule) walk(rule.cssRules);
          }
        };
        for (const sheet of Array.from(document.styleSheets)) walk(sheet.cssRules);
        const style = document.createElement("style");
        style.textContent = texts.join("\n");
        document.head.append(style);
        return texts.length;
      });
      expect(applied).toBeGreaterThan(0);
      expect(await badgeBackground()).toBe("rgba(0, 0, 0, 0)");
    });
  });

  describe("overlays", () => {
    it("opens the dialog from the keyboard, traps focus and closes on Escape back to its trigger", async () => {
      await openKit();
      const trigger = page.getByRole("button", { name: "Open dialog" });
      await trigger.focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Kit dialog" });
      await dialog.waitFor();
      expect(await dialog.getAttribute("data-slot")).toBe("dialog-content");
      for (let i = 0; i < 4; i++) await page.keyboard.press("Tab");
      expect(await dialog.evaluate((node) => node.contains(document.activeElement))).toBe(true);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      expect(await trigger.evaluate((node) => node === document.activeElement)).toBe(true);
    });

    it("closes the dialog and the sheet with their Close buttons", async () => {
      await openKit();
      await page.getByRole("button", { name: "Open dialog" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Close" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });

      await page.getByRole("button", { name: "Open sheet" }).click();
      const sheet = page.getByRole("dialog", { name: "Kit sheet" });
      expect(await sheet.getAttribute("data-side")).toBe("right");
      await sheet.getByRole("button", { name: "Close" }).click();
      await sheet.waitFor({ state: "detached" });
    });

    it.each([
      [767, "drawer-content"],
      [768, "dialog-content"],
    ])("shows the responsive modal at %i px as %s", async (width, slot) => {
      await openKit({ width, height: 800 });
      await page.getByRole("button", { name: "Open responsive modal" }).click();
      const modal = page.getByRole("dialog", { name: "Responsive modal" });
      await modal.waitFor();
      expect(await modal.getAttribute("data-slot")).toBe(slot);
      await modal.getByRole("button", { name: "Close" }).click();
      await modal.waitFor({ state: "detached" });
    });
  });

  describe("inputs", () => {
    it("chooses from the select with the keyboard and with the pointer", async () => {
      await openKit();
      const trigger = page.getByRole("combobox", { name: "Fruit" });
      await trigger.focus();
      await page.keyboard.press("ArrowDown");
      await page.locator("[data-slot=select-item][data-highlighted]", { hasText: "Apple" }).waitFor();
      await page.keyboard.press("ArrowDown");
      await page.locator("[data-slot=select-item][data-highlighted]", { hasText: "Banana" }).waitFor();
      await page.keyboard.press("Enter");
      await page.getByRole("listbox").waitFor({ state: "detached" });
      expect(await reported("select-value")).toBe("banana");

      await trigger.click();
      await page.getByRole("option", { name: "Cherry" }).click();
      expect(await reported("select-value")).toBe("cherry");
    });

    it("switches tabs by click and by arrow keys", async () => {
      await openKit();
      await page.getByRole("tab", { name: "Batches" }).click();
      expect(await page.getByRole("tabpanel").textContent()).toBe("Batches panel");
      await page.keyboard.press("ArrowRight");
      await page.getByRole("tab", { name: "History", selected: true }).waitFor();
      expect(await page.getByRole("tabpanel").textContent()).toBe("History panel");
    });

    it("commits typed text or the highlighted option in the searchable input", async () => {
      await openKit();
      const field = page.getByRole("combobox", { name: "Supplier" });
      await field.fill("zz");
      await page.keyboard.press("Enter");
      expect(await reported("searchable-committed")).toBe("zz");

      await field.fill("");
      await page.keyboard.press("Escape");
      await page.keyboard.press("ArrowDown");
      expect(await page.getByRole("option", { name: "Apple" }).getAttribute("aria-selected")).toBe("true");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      expect(await field.inputValue()).toBe("Banana");
      expect([await reported("searchable-value"), await reported("searchable-committed")]).toEqual(["banana", "banana"]);

      await field.fill("ch");
      await page.getByRole("option", { name: "Cherry" }).click();
      expect(await reported("searchable-value")).toBe("cherry");
      await page.getByRole("heading", { name: "Kit" }).click();
      expect(await page.getByRole("listbox").count()).toBe(0);
    });

    it("keeps only digits that can still form a date and reports whole dates", async () => {
      await openKit();
      const field = page.getByRole("textbox", { name: "Expiry date" });
      for (const [typed, shown] of [
        ["35", "3"],
        ["00", "0"],
        ["3113", "31/1"],
      ]) {
        await field.fill("");
        await field.pressSequentially(typed);
        expect(await field.inputValue(), typed).toBe(shown);
        expect(await reported("date-value")).toBe("");
      }
      await field.fill("");
      await field.pressSequentially("15032025");
      expect(await field.inputValue()).toBe("15/03/2025");
      expect(await reported("date-value")).toBe("2025-03-15");

      await page.getByRole("button", { name: "Open calendar" }).click();
      await page.getByRole("button", { name: /20 March 2025/ }).click();
      await page.getByRole("grid").waitFor({ state: "detached" });
      expect(await field.inputValue()).toBe("20/03/2025");
      expect(await reported("date-value")).toBe("2025-03-20");
    });

    it("sets a range from a preset", async () => {
      await openKit();
      await page.getByRole("button", { name: "Select date range" }).click();
      await page.getByRole("button", { name: "Last 7 days" }).click();
      const range = await reported("range-value");
      const day = (offset: number) => {
        const date = new Date();
        date.setDate(date.getDate() - offset);
        return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
      };
      expect(range).toEqual({ from: day(6), to: day(0) });
    });

    it("never commits below the minimum in an editable number cell", async () => {
      await openKit();
      const cell = page.getByRole("textbox", { name: "Quantity" });
      await cell.fill("-5");
      expect(await reported("quantity-value")).toBe(0);
      await cell.fill("7");
      expect(await reported("quantity-value")).toBe(7);
      await cell.fill("abc");
      await page.keyboard.press("Tab");
      expect(await cell.inputValue()).toBe("7");
    });
  });

  describe("tables", () => {
    it("pages through 120 items and hides the range with none", async () => {
      await openKit();
      const pagination = page.locator("[data-slot=table-pagination]");
      const next = pagination.getByRole("button", { name: "Next page" });
      expect(await pagination.getByRole("button", { name: "Previous page" }).isDisabled()).toBe(true);
      await next.click();
      await next.click();
      expect(await pagination.locator("[data-slot=table-pagination-range]").textContent()).toBe("Showing 101–120 of 120");
      expect(await pagination.locator("[data-slot=table-pagination-page]").textContent()).toBe("Page 3 of 3");
      expect(await next.isDisabled()).toBe(true);

      await pagination.getByRole("combobox", { name: "Rows per page" }).click();
      await page.getByRole("option", { name: "25", exact: true }).click();
      expect(await pagination.locator("[data-slot=table-pagination-page]").textContent()).toBe("Page 1 of 5");

      await page.getByRole("button", { name: "No items" }).click();
      expect(await pagination.locator("[data-slot=table-pagination-range]").count()).toBe(0);
    });

    it("sorts by a header and flips on a second click", async () => {
      await openKit();
      const names = () => page.getByTestId("table").locator("tbody tr td:first-child").allTextContents();
      await page.getByRole("button", { name: "Stock", exact: true }).click();
      expect(await names()).toEqual(["amoxicillin", "Paracetamol", "Zinc"]);
      await page.getByRole("button", { name: "Stock", exact: true }).click();
      expect(await names()).toEqual(["Zinc", "Paracetamol", "amoxicillin"]);
      await page.getByRole("button", { name: "Name", exact: true }).click();
      expect(await names()).toEqual(["amoxicillin", "Paracetamol", "Zinc"]);
    });
  });

  it("shows a product name's tooltip only when the name is cut", async () => {
    await openKit();
    const long = page.getByTestId("long-name").locator("[data-slot=product-name]");
    expect(await long.getAttribute("data-cut")).toBe("true");
    expect(await long.evaluate((node) => getComputedStyle(node).textTransform)).toBe("uppercase");
    // The page's timers run on a test clock from here, so the tooltip's open delay passes on demand.
    await page.clock.install();
    await page.getByTestId("short-name").hover();
    await page.clock.runFor(1_000);
    expect(await page.getByRole("tooltip").count()).toBe(0);
    await long.hover();
    await page.clock.runFor(1_000);
    await page.getByRole("tooltip").waitFor();
    expect(await page.getByRole("tooltip").textContent()).toBe("paracetamol 500mg caplets extra strength (box of 100)");
    // With upper case off, the stored lower-case name shows with every word capitalised.
    const capitalised = page.getByTestId("capitalised-name").locator("[data-slot=product-name]");
    expect(await capitalised.evaluate((node) => getComputedStyle(node).textTransform)).toBe("capitalize");
    expect(await capitalised.innerText()).toBe("Panadol Extra");
  });

  it("fades the scroll area's edges only while content lies beyond them", async () => {
    await openKit();
    const area = page.getByTestId("feedback").locator("[data-slot=scroll-fade]");
    const edges = () =>
      Promise.all([
        area.locator("[data-slot=scroll-fade-start]").getAttribute("data-visible"),
        area.locator("[data-slot=scroll-fade-end]").getAttribute("data-visible"),
      ]);
    expect(await edges()).toEqual(["false", "true"]);
    const viewport = area.locator("[data-slot=scroll-area]");
    // Only text inside: the area itself takes the focus so the keyboard can scroll it. A table
    // with buttons in it adds no stop of its own.
    expect(await viewport.getAttribute("tabindex")).toBe("0");
    expect(await page.getByTestId("table").locator("[data-slot=table-container]").getAttribute("tabindex")).toBeNull();
    await viewport.evaluate((node) => node.scrollTo(0, 40));
    await expect.poll(edges).toEqual(["true", "true"]);
    await viewport.evaluate((node) => node.scrollTo(0, node.scrollHeight));
    await expect.poll(edges).toEqual(["true", "false"]);
  });

  it("runs the toast countdown for the toast's own duration and shows none for an endless toast", async () => {
    await openKit();
    const bar = (text: string) =>
      page.locator("[data-sonner-toast]", { hasText: text }).evaluate((node) => {
        const after = getComputedStyle(node, "::after");
        return { display: after.display, duration: after.animationDuration };
      });
    await page.getByRole("button", { name: "Show timed toast" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Saved" }).waitFor();
    expect(await bar("Saved")).toEqual({ display: "block", duration: "3s" });
    await page.getByRole("button", { name: "Show endless toast" }).click();
    await page.locator("[data-sonner-toast]", { hasText: "Still working" }).waitFor();
    expect((await bar("Still working")).display).toBe("none");
  });

  it("picks from the combobox and clears on picking the same option again", async () => {
    await openKit();
    const trigger = page.locator("[data-slot=combobox-trigger]");
    await trigger.click();
    await page.getByPlaceholder("Search...").fill("tab");
    await page.getByRole("option", { name: "Tablets" }).click();
    expect(await reported("combobox-value")).toBe("Tablets");
    await trigger.click();
    await page.getByPlaceholder("Search...").fill("zzz");
    await page.getByText("No option found.").waitFor();
    await page.getByPlaceholder("Search...").fill("");
    await page.getByRole("option", { name: "Tablets" }).click();
    expect(await reported("combobox-value")).toBe("");
  });

  describe("confirmation with PIN", () => {
    it("needs a PIN, stays open with it when refused, and closes once confirmed", async () => {
      await openKit();
      await page.getByRole("button", { name: "Delete product" }).click();
      const dialog = page.getByRole("dialog", { name: "Delete this product?" });
      await dialog.waitFor();
      expect(await dialog.getByRole("button", { name: "Close" }).count()).toBe(0);
      const confirm = dialog.getByRole("button", { name: "Delete" });
      expect(await confirm.isDisabled()).toBe(true);

      const pin = dialog.getByLabel("Enter PIN to Confirm");
      await pin.pressSequentially("99");
      expect(await dialog.locator("[data-slot=input-otp-slot][data-filled]").count()).toBe(2);
      expect(await dialog.locator("[data-slot=input-otp-group]").textContent()).not.toContain("9");
      await confirm.click();
      expect(await dialog.getByRole("button", { name: "Cancel" }).isDisabled()).toBe(true);
      await page.getByTestId("confirm-outcome").filter({ hasText: "refused" }).waitFor();
      expect(await reported("confirm-outcome")).toBe("refused 99");
      expect(await dialog.isVisible()).toBe(true);
      expect(await pin.inputValue()).toBe("99");

      await dialog.getByRole("button", { name: "Cancel" }).click();
      await dialog.waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Delete product" }).click();
      expect(await page.getByLabel("Enter PIN to Confirm").inputValue()).toBe("");

      await page.getByLabel("Enter PIN to Confirm").pressSequentially("123456");
      expect(await page.getByLabel("Enter PIN to Confirm").inputValue()).toBe("1234");
      await page.keyboard.press("Tab");
      await page.getByRole("dialog").getByRole("button", { name: "Delete" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
      expect(await reported("confirm-outcome")).toBe("deleted");
    });
  });

  describe("accessibility", () => {
    const setLook = (theme: string, mode: string) =>
      page.evaluate(
        ([name, look]) => {
          document.documentElement.className = name === "default" ? look : `${look} theme-${name}`;
        },
        [theme, mode],
      );

    it("has no serious violation in any theme, light or dark, in either colour notation", async () => {
      await openKit();
      // The active filter pill shows its texts on a tint of the theme's colour.
      await page.getByRole("button", { name: "Stock: All" }).click();
      await page.getByRole("menuitemradio", { name: "Low Stock" }).click();
      await page.getByRole("button", { name: "Clear Stock filter" }).waitFor();
      const themes = themesOf(await page.evaluate(readColorSheet));
      for (const notation of ["OKLCH", "hexadecimal"]) {
        if (notation === "hexadecimal") expect(await page.evaluate(dropOklchRules)).toBeGreaterThan(0);
        for (const theme of themes) {
          for (const mode of ["light", "dark"]) {
            await setLook(theme, mode);
            await expectNoSeriousA11yViolations(page, `kit page, ${mode}, theme ${theme}, ${notation} colours`);
          }
        }
      }
    });

    it("has no serious violation with its overlays open", async () => {
      await openKit();
      // A day of a month's last week, which the next month's grid shows again as an outside day.
      await page.clock.setFixedTime(new Date("2026-12-30T12:00:00+01:00"));
      const overlays: [string, () => Promise<unknown>][] = [
        ["dialog", () => page.getByRole("button", { name: "Open dialog" }).click()],
        ["sheet", () => page.getByRole("button", { name: "Open sheet" }).click()],
        ["select", () => page.getByRole("combobox", { name: "Fruit" }).click()],
        ["combobox", () => page.locator("[data-slot=combobox-trigger]").click()],
        ["date picker", () => page.getByRole("button", { name: "Open calendar" }).click()],
        ["date range picker", () => page.getByRole("button", { name: "Select date range" }).click()],
        ["PIN confirmation", () => page.getByRole("button", { name: "Delete product" }).click()],
        ["filter menu", () => page.getByRole("button", { name: "Stock: All" }).click()],
      ];
      for (const [name, open] of overlays) {
        await open();
        await page.locator("[data-state=open]").last().waitFor();
        for (const mode of ["light", "dark"]) {
          await setLook("default", mode);
          await expectNoSeriousA11yViolations(page, `kit page, ${mode}, ${name} open`);
        }
        await page.keyboard.press("Escape");
        await expect.poll(() => page.locator("[role=dialog], [role=listbox], [role=grid], [role=menu]").count()).toBe(0);
      }
    });

    it("has no serious violation in the bottom drawer of a narrow window", async () => {
      await openKit({ width: 767, height: 800 });
      await page.getByRole("button", { name: "Open responsive modal" }).click();
      await page.locator("[data-slot=drawer-content]").waitFor();
      for (const mode of ["light", "dark"]) {
        await setLook("default", mode);
        await expectNoSeriousA11yViolations(page, `kit page, ${mode}, drawer open`);
      }
    });
  });

  it("draws headings, card titles and figures in the heading font and text in the text font, the naira sign included", async () => {
    await openKit();
    const metricValue = page.locator("[data-slot=metric-card-value]").first();
    await expect(metricValue.textContent()).resolves.toBe("₦125,000");
    const computed = (selector: string) => page.locator(selector).first().evaluate((element) => getComputedStyle(element).fontFamily);
    await expect(computed("[data-slot=metric-card-value]")).resolves.toMatch(/^Montserrat,/);
    await expect(computed("h1")).resolves.toMatch(/^Montserrat,/);
    await expect(computed("[data-slot=metric-card-title]")).resolves.toMatch(/^Inter,/);
    expect(await drawnFamilies(page, "[data-slot=metric-card-value]")).toEqual(["Montserrat"]);
    expect(await drawnFamilies(page, "[data-slot=card-title]")).toEqual(["Montserrat"]);
    expect(await drawnFamilies(page, "h1")).toEqual(["Montserrat"]);
    expect(await drawnFamilies(page, "[data-slot=metric-card-title]")).toEqual(["Inter"]);
  });

  it("takes screenshots of the kit in light and dark for review", async () => {
    await openKit();
    mkdirSync(SCREENSHOT_DIR, { recursive: true });
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: path.join(SCREENSHOT_DIR, "kit-light.png"), fullPage: true });
    await page.evaluate(() => document.documentElement.classList.replace("light", "dark"));
    await page.screenshot({ path: path.join(SCREENSHOT_DIR, "kit-dark.png"), fullPage: true });
    expect(await page.evaluate(() => document.fonts.check("16px Inter"))).toBe(true);
  });
});
