// Keys sent through the DevTools protocol with the timestamps a keyboard-wedge scanner (or a person)
// would give them, so the page sees the intended timing however busy the machine running the test is.
import type { CDPSession } from "playwright-core";

/** A key as the keyboard would send it, for the DevTools protocol. */
function keyEvent(key: string): { key: string; code: string; windowsVirtualKeyCode: number; text?: string } {
  const named: Record<string, [string, number, string?]> = {
    Enter: ["Enter", 13, "\r"],
    Tab: ["Tab", 9],
    ArrowLeft: ["ArrowLeft", 37],
    Shift: ["ShiftLeft", 16],
  };
  if (named[key]) {
    const [code, keyCode, text] = named[key];
    return { key, code, windowsVirtualKeyCode: keyCode, ...(text ? { text } : {}) };
  }
  const upper = key.toUpperCase();
  const code = /\d/.test(key) ? `Digit${key}` : `Key${upper}`;
  return { key, code, windowsVirtualKeyCode: upper.charCodeAt(0), text: key };
}

/**
 * Sends the keys through the DevTools protocol, each stamped `gaps[i]` ms after the one before, so
 * the page sees a scanner's timing however busy the machine running the test is.
 */
export async function typeTimed(cdp: CDPSession, keys: { key: string; gap: number }[]): Promise<void> {
  let at = Date.now() / 1000;
  for (const { key, gap } of keys) {
    at += gap / 1000;
    const event = keyEvent(key);
    await cdp.send("Input.dispatchKeyEvent", { type: event.text ? "keyDown" : "rawKeyDown", timestamp: at, ...event });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", timestamp: at + 0.001, ...event, text: undefined });
  }
}

export const keys = (text: string[], gap: number) => text.map((key) => ({ key, gap }));
