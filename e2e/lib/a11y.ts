// Automated accessibility check of a page: axe-core with the WCAG 2.0 and 2.1 A and AA rules.
// Every browser test that reaches a screen calls expectNoSeriousA11yViolations on it, in the
// states its tests already reach (dialogs open, errors shown), in light and in dark.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "playwright-core";
import type { AxeResults, Result, RunOptions } from "axe-core";

export const WCAG_AA_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

/** Impacts that fail a check; moderate and minor ones are left to review. */
const FAILING_IMPACTS = new Set(["critical", "serious"]);

let axeSource: string | undefined;

function axeScript(): string {
  axeSource ??= readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  return axeSource;
}

/**
 * Runs axe on the page as it is now (after letting running transitions and animations reach their
 * end, so colours are read as they settle) and returns the violations of the WCAG A and AA rules.
 */
async function a11yViolations(page: Page): Promise<Result[]> {
  // A string is evaluated through the debugging protocol, so the page's own script policy
  // does not stop the injection. A new document needs it again.
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeScript());
  const options: RunOptions = { runOnly: { type: "tag", values: WCAG_AA_TAGS }, resultTypes: ["violations"] };
  const results = await page.evaluate(async (runOptions) => {
    for (let round = 0; round < 2; round++) {
      for (const animation of document.getAnimations()) {
        const end = animation.effect?.getComputedTiming().endTime;
        if (typeof end === "number" && Number.isFinite(end)) animation.finish();
      }
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    const axe = (window as unknown as { axe: { run(context: Document, options: unknown): Promise<AxeResults> } }).axe;
    const results = await axe.run(document, runOptions);
    // axe excuses focusable content hidden behind an open modal dialog, but not behind an open
    // select list or menu, which hide the rest of the page (marking it data-aria-hidden) and hold
    // the focus in the same way: that content cannot be reached until the list closes.
    const popup = document.activeElement?.closest('[role="listbox"], [role="menu"]');
    const heldByPopup = popup && !popup.closest("[data-aria-hidden]");
    return results.violations
      .map((violation) =>
        violation.id === "aria-hidden-focus" && heldByPopup
          ? {
              ...violation,
              nodes: violation.nodes.filter((node) => {
                const element = document.querySelector(String(node.target[0]));
                return !element?.hasAttribute("data-aria-hidden");
              }),
            }
          : violation,
      )
      .filter((violation) => violation.nodes.length > 0);
  }, options);
  return results;
}

/** One line per failing rule, then one per element: its selector and what to fix. */
function describeViolations(violations: Result[]): string {
  return violations
    .map((violation) => {
      const nodes = violation.nodes.map((node) => {
        const summary = (node.failureSummary ?? "").replace(/\s*\n\s*/g, " ");
        return `    ${node.target.join(" >> ")}: ${summary}`;
      });
      return [`  [${violation.impact}] ${violation.id}: ${violation.help} (${violation.helpUrl})`, ...nodes].join("\n");
    })
    .join("\n");
}

/**
 * Fails when the page has any critical or serious violation of the WCAG 2.0/2.1 A and AA rules,
 * naming each rule, the elements it found and the help text. `label` names the page and state in
 * the failure ("kit page, dark, theme-ocean").
 */
export async function expectNoSeriousA11yViolations(page: Page, label: string): Promise<void> {
  const failing = (await a11yViolations(page)).filter((violation) => FAILING_IMPACTS.has(violation.impact ?? ""));
  if (failing.length > 0) {
    throw new Error(`accessibility violations on ${label}:\n${describeViolations(failing)}`);
  }
}

/**
 * Runs the check in light and then in dark mode (the class on the document element, as the theme
 * provider sets it) and leaves the page in the mode it was in.
 */
export async function expectNoSeriousA11yViolationsInBothModes(page: Page, label: string): Promise<void> {
  const setMode = (mode: "light" | "dark") =>
    page.evaluate((next) => {
      document.documentElement.classList.remove("light", "dark");
      document.documentElement.classList.add(next);
    }, mode);
  const wasDark = await page.evaluate(() => document.documentElement.classList.contains("dark"));
  for (const mode of ["light", "dark"] as const) {
    await setMode(mode);
    await expectNoSeriousA11yViolations(page, `${label}, ${mode}`);
  }
  await setMode(wasDark ? "dark" : "light");
}
