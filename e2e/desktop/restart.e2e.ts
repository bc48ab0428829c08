import { spawnSync } from "node:child_process";
import { afterEach, describe, expect, it } from "vitest";
import { DesktopSession } from "../lib/webdriver";

const BUS_NAME = "com.brantwell.kelvora.SingleInstance";

// The process that owns the single-instance name, or null.
function owner(): number | null {
  const out = spawnSync("gdbus", [
    "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", BUS_NAME,
  ], { encoding: "utf8" });
  const match = /\(uint32 (\d+),\)/.exec(out.stdout);
  return match ? Number(match[1]) : null;
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

async function until<T>(probe: () => T | null | undefined | false, what: string, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

describe("process restart", () => {
  let session: DesktopSession | undefined;
  let restarted: number | undefined;
  afterEach(async () => {
    await session?.close();
    if (restarted !== undefined && alive(restarted)) process.kill(restarted, "SIGTERM");
  });

  it("ends the program cleanly and starts a new copy that takes over the bus name", async () => {
    session = await DesktopSession.start();
    await session.waitFor("return document.readyState === 'complete'");
    const first = await until(owner, "the program owns its bus name");

    // Asked for after this script has answered, so the driver's reply does not race the exit.
    await session.execute("setTimeout(() => window.__KELVORA_IPC__.invoke('plugin:process|restart'), 200); return null;");
    restarted = await until(() => {
      const now = owner();
      return now !== null && now !== first ? now : null;
    }, "a new copy owns the bus name");
    await until(() => !alive(first), "the first copy has ended");

    process.kill(restarted, "SIGTERM");
    await until(() => owner() === null, "the new copy released the name on its way out");
  });
});
