// The program's single-instance name on the session bus, and who owns it.
import { spawnSync } from "node:child_process";

export const SINGLE_INSTANCE_NAME = "com.brantwell.kelvora.SingleInstance";

/** The process that owns the single-instance name on this file's session bus, or null. */
export function singleInstanceOwner(): number | null {
  const out = spawnSync("gdbus", [
    "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", SINGLE_INSTANCE_NAME,
  ], { encoding: "utf8" });
  const match = /\(uint32 (\d+),\)/.exec(out.stdout);
  return match ? Number(match[1]) : null;
}

/** True while process `pid` runs. */
export function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** Polls `probe` until it answers something truthy and answers that. */
export async function until<T>(probe: () => T | null | undefined | false, what: string, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
