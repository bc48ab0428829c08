// Set-up of every desktop test file: its own X display (Xvfb with openbox) and its own D-Bus
// session bus, so files run side by side without sharing a window, the pointer or the
// single-instance name. Everything the file starts (the driver, the program, xdotool, gdbus)
// inherits them through the environment.
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { createInterface } from "node:readline";
import { afterAll, beforeAll } from "vitest";

// Generous: every desktop test file starts its own display at once.
const START_TIMEOUT_MS = 30_000;

/** Starts `command` and answers its first line of output. */
function firstLine(child: ChildProcess, what: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what} did not start`)), START_TIMEOUT_MS);
    child.once("exit", (code) => reject(new Error(`${what} exited with status ${code} before it was ready`)));
    createInterface({ input: child.stdout! }).once("line", (line) => {
      clearTimeout(timer);
      resolve(line.trim());
    });
  });
}

const started: ChildProcess[] = [];

const wmRunning = () => spawnSync("xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"], { encoding: "utf8" }).stdout.includes("window id");

// openbox now and then quits at once while several displays start side by side (status 1, no
// message); it is started again, up to three times, before the set-up gives up.
async function startWindowManager(): Promise<void> {
  let said = "";
  for (let attempt = 1; attempt <= 3; attempt++) {
    const wm = spawn("openbox", [], { stdio: ["ignore", "pipe", "pipe"], env: process.env });
    started.push(wm);
    said = "";
    wm.stdout!.on("data", (chunk: Buffer) => (said += chunk.toString()));
    wm.stderr!.on("data", (chunk: Buffer) => (said += chunk.toString()));
    const deadline = Date.now() + START_TIMEOUT_MS;
    while (wm.exitCode === null && !wmRunning() && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
    if (wm.exitCode === null && wmRunning()) return;
    if (wm.exitCode === null) break;
  }
  throw new Error(`openbox did not start on ${process.env.DISPLAY} (it said: ${said.trim() || "nothing"})`);
}

beforeAll(async () => {
  // Xvfb picks a free display number itself and writes it once it accepts clients.
  const xvfb = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  started.push(xvfb);
  process.env.DISPLAY = `:${await firstLine(xvfb, "Xvfb")}`;

  await startWindowManager();

  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { stdio: ["ignore", "pipe", "ignore"] });
  started.push(bus);
  process.env.DBUS_SESSION_BUS_ADDRESS = await firstLine(bus, "dbus-daemon");
});

afterAll(() => {
  for (const child of started.reverse()) child.kill();
  started.length = 0;
});
