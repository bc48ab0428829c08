import { execFileSync } from "node:child_process";
import { afterEach, describe, expect, it } from "vitest";
import { DesktopSession } from "../lib/webdriver";

const ready =
  "return document.readyState === 'complete' && document.querySelector('.desktop-titlebar button[aria-label=Close]') !== null";

function xdotool(...args: string[]): void {
  execFileSync("xdotool", args);
}

describe("title bar of the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("shows the product label and three buttons, and maximises on a double click", async () => {
    session = await DesktopSession.start();
    await session.waitFor(ready);
    expect(await session.execute("return document.querySelector('.desktop-titlebar').textContent")).toContain("Kelvora");
    expect(
      await session.execute("return [...document.querySelectorAll('.desktop-titlebar button')].map((b) => b.getAttribute('aria-label'))"),
    ).toEqual(["Minimize", "Maximize", "Close"]);
    expect(await session.execute("return document.body.style.getPropertyValue('--host-inset-top')")).toBe("40px");

    // A double click on the bar itself, away from its buttons.
    await session.execute(`
      const bar = document.querySelector('.desktop-titlebar');
      for (const detail of [1, 2]) bar.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail, clientX: 400, clientY: 20 }));
    `);
    await session.waitFor("return document.querySelector('.desktop-titlebar [data-icon=restore]') !== null");
    expect(await session.invokeValue("plugin:window|is_maximized")).toBe(true);
  });

  it("drags the window by the bar", async () => {
    session = await DesktopSession.start();
    await session.waitFor(ready);
    const before = await session.invokeValue<{ x: number; y: number }>("plugin:window|outer_position");
    xdotool("mousemove", String(before.x + 400), String(before.y + 20));
    xdotool("mousedown", "1");
    for (let step = 1; step <= 10; step++) xdotool("mousemove", String(before.x + 400 + step * 12), String(before.y + 20 + step * 8));
    xdotool("mouseup", "1");
    await session.waitFor(
      `return window.__KELVORA_IPC__.invoke('plugin:window|outer_position').then((p) => (window.__moved = p.x !== ${before.x} || p.y !== ${before.y})) && window.__moved === true`,
    );
  });

  it("closes the window", async () => {
    session = await DesktopSession.start();
    await session.waitFor(ready);
    // Clicked after this call returns: the window may be gone before the driver could answer.
    await session.execute("setTimeout(() => document.querySelector('.desktop-titlebar button[aria-label=Close]').click(), 50)");
    // The program ends by itself, and cleanly.
    expect(await session.exitStatus()).toBe(0);
  });
});
