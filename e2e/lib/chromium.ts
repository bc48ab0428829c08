// Debian's chromium, found on PATH (or $KELVORA_CHROMIUM), driven through playwright-core.
import { execFileSync } from "node:child_process";
import { chromium, type Browser } from "playwright-core";
import type { OffMachineGuard } from "./off-machine-guard";

export function chromiumPath(): string {
  if (process.env.KELVORA_CHROMIUM) return process.env.KELVORA_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("chromium not found on PATH (set KELVORA_CHROMIUM to its full path)");
  }
}

/**
 * Chromium's own update and account checks, which no flag turns off in every build, and its
 * spell-check dictionary download, which typing into a text field can start.
 */
export const CHROMIUM_OWN_SERVICES = [
  "update.googleapis.com",
  "accounts.google.com",
  "content-autofill.googleapis.com",
  "redirector.gvt1.com",
];

/**
 * Launches headless chromium with every request for an address off loopback sent to `guard`, which
 * refuses it (chromium itself keeps loopback direct).
 */
export function launchChromium(guard: OffMachineGuard, extraArgs: readonly string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // The machines have no network beyond the package registries: keep chromium from calling out.
    args: [
      `--proxy-server=http://${guard.address}`,
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      ...extraArgs,
    ],
  });
}
