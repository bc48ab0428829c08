// A small W3C WebDriver client for WebKitWebDriver, which starts and drives the real desktop program
// (the development build: release builds refuse automation).
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { createServer as createHttpServer } from "node:http";
import { createServer, type AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { startOffMachineGuard, type OffMachineGuard } from "./off-machine-guard";

export const BUILD_DIR = path.resolve(import.meta.dirname, "../../build");
export const DEV_PROGRAM = path.join(BUILD_DIR, "kelvora-dev");
export const RELEASE_PROGRAM = path.join(BUILD_DIR, "kelvora");
// Runs the program and writes its exit status to a file, since the driver, not the test, starts it.
const EXIT_RECORDER = path.join(import.meta.dirname, "record-exit.sh");

/** A loopback port nobody listens on at the moment. */
export async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

let noUpdateEndpoint: Promise<string> | undefined;

/**
 * The address of an update manifest on loopback that publishes nothing newer, started once per test
 * file: the program's silent check at start then finds no update instead of failing on a closed
 * port and writing a crash report into the database under test.
 */
function noUpdateManifest(): Promise<string> {
  noUpdateEndpoint ??= new Promise((resolve, reject) => {
    const server = createHttpServer((_req, res) => {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ version: "0.0.0", platforms: {} }));
    });
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      server.unref();
      resolve(`http://127.0.0.1:${(server.address() as AddressInfo).port}/updater.json`);
    });
  });
  return noUpdateEndpoint;
}

/** Per-user directories of one test run, so tests never touch the developer's own data. */
export interface UserDirs {
  home: string;
  config: string;
  data: string;
  cache: string;
}

export function makeUserDirs(): UserDirs {
  const home = mkdtempSync(path.join(tmpdir(), "kelvora-e2e-"));
  return {
    home,
    config: path.join(home, ".config"),
    data: path.join(home, ".local/share"),
    cache: path.join(home, ".cache"),
  };
}

export function userDirEnv(dirs: UserDirs, guard?: OffMachineGuard, updateEndpoint = "http://127.0.0.1:9/updater.json"): NodeJS.ProcessEnv {
  // The program's network stack sends every request off loopback to the refusing proxy.
  const proxy = guard ? { http_proxy: `http://${guard.address}`, https_proxy: `http://${guard.address}`, no_proxy: "127.0.0.1,localhost,::1" } : {};
  return {
    // The updater of the development program asks the test's update server when a test names
    // one, and else one on loopback that publishes nothing newer: never the real update service.
    KELVORA_TEST_UPDATE_ENDPOINT: updateEndpoint,
    ...process.env,
    ...proxy,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
  };
}

export class WebDriverError extends Error {}

/** The program ran but never let the driver in, as release builds do. */
export class AutomationRefused extends WebDriverError {}

/** A host call's outcome as it crosses WebDriver: no value comes back as null. */
export type Outcome = { ok: true; value: unknown } | { ok: false; error: unknown };

// A program that refuses automation never answers the session request.
const SESSION_START_TIMEOUT_MS = 20_000;
const COMMAND_TIMEOUT_MS = 30_000;

export class DesktopSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    private readonly guard: OffMachineGuard,
    private readonly exitFile: string,
    readonly id: string,
  ) {}

  static async start(options: { program?: string; dirs?: UserDirs; args?: string[] } = {}): Promise<DesktopSession> {
    const port = await freePort();
    const dirs = options.dirs ?? makeUserDirs();
    const guard = await startOffMachineGuard();
    const exitFile = path.join(mkdtempSync(path.join(tmpdir(), "kelvora-exit-")), "status");
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: userDirEnv(dirs, guard, await noUpdateManifest()), stdio: "ignore" });
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitForDriver(base);
      const program = options.program ?? DEV_PROGRAM;
      const created = await request(base, "POST", "/session", SESSION_START_TIMEOUT_MS, {
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": { binary: EXIT_RECORDER, args: [exitFile, program, ...(options.args ?? [])] },
          },
        },
      });
      return new DesktopSession(driver, base, guard, exitFile, (created as { sessionId: string }).sessionId);
    } catch (error) {
      await stopDriver(driver, exitFile);
      await guard.close();
      const unanswered = error instanceof DOMException && error.name === "TimeoutError";
      throw unanswered ? new AutomationRefused(`${options.program ?? DEV_PROGRAM} did not answer the session request`) : error;
    }
  }

  private command(method: string, route: string, body?: unknown): Promise<unknown> {
    return request(this.base, method, `/session/${this.id}${route}`, COMMAND_TIMEOUT_MS, body);
  }

  /** Runs `script` (a function body) in the page and returns its value. */
  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command("POST", "/execute/sync", { script, args }) as Promise<T>;
  }

  /** Runs `script` with a completion callback as its last argument (`arguments[arguments.length - 1]`). */
  executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command("POST", "/execute/async", { script, args }) as Promise<T>;
  }

  /** Calls the host through the injected bridge, the way the front end does. */
  invoke(command: string, args?: object): Promise<Outcome> {
    return this.executeAsync<Outcome>(
      `const done = arguments[arguments.length - 1];
       window.__KELVORA_IPC__.invoke(arguments[0], arguments[1] ?? undefined).then(
         (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
      command,
      args ?? null,
    );
  }

  /** The value of a host command that must succeed. */
  async invokeValue<T>(command: string, args?: object): Promise<T> {
    const outcome = await this.invoke(command, args);
    if (!outcome.ok) throw new WebDriverError(`${command} failed: ${JSON.stringify(outcome.error)}`);
    return outcome.value as T;
  }

  /** Waits for the program to end by itself and answers its exit status. */
  async exitStatus(timeoutMs = 20_000): Promise<number> {
    const status = await programEnded(this.exitFile, timeoutMs);
    if (status === null) throw new WebDriverError("the program did not end");
    return status;
  }

  /**
   * Types `text` into the first element matching `selector` as the keyboard would, through the
   * window's own key events. WebDriver key codes work: "\uE009" holds Control until "\uE000".
   */
  async typeInto(selector: string, text: string): Promise<void> {
    const found = (await this.command("POST", "/element", { using: "css selector", value: selector })) as Record<string, string>;
    const element = Object.values(found)[0];
    await this.command("POST", `/element/${element}/value`, { text });
  }

  /** Navigates the window and answers once the navigation has been followed or refused. */
  async navigate(url: string): Promise<void> {
    await this.command("POST", "/url", { url });
  }

  title(): Promise<string> {
    return this.command("GET", "/title") as Promise<string>;
  }

  url(): Promise<string> {
    return this.command("GET", "/url") as Promise<string>;
  }

  /**
   * Waits until the frame has opened kelvora.db and finished its start steps: the orphan requeue
   * is the last of them, and its marker says it ran. Statements sent before then would share the
   * connection with the frame's own.
   */
  async waitForFrameStart(): Promise<void> {
    await this.waitFor("return document.readyState === 'complete'");
    await this.waitFor("return localStorage.getItem('kelvo_orphan_requeue_v1') !== null");
  }

  async waitFor<T>(script: string, timeoutMs = 10_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.execute<T>(script);
      if (value) return value;
      if (Date.now() > deadline) throw new WebDriverError(`timed out waiting for: ${script}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  /**
   * Ends the session (the program's window closes) and stops the driver and the program. Throws,
   * naming the addresses, when the program asked for anything off this machine.
   */
  async close(): Promise<void> {
    try {
      await this.command("DELETE", "");
    } catch {
      // The program may quit before the driver answers; the session is over either way.
    } finally {
      await stopDriver(this.driver, this.exitFile);
      await this.guard.close();
    }
    this.guard.assertStayedOnMachine();
  }
}

/** The program's exit status once it has ended, or null when it is still running after `timeoutMs`. */
async function programEnded(exitFile: string, timeoutMs: number): Promise<number | null> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    let written = "";
    try {
      written = readFileSync(exitFile, "utf8").trim();
    } catch {
      // not ended yet
    }
    if (written !== "") return Number(written);
    if (Date.now() > deadline) return null;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

/**
 * Stops the driver and the program it started, and waits for the program to end, so no window or
 * single-instance name outlives its test.
 */
async function stopDriver(driver: ChildProcess, exitFile: string): Promise<void> {
  const launched = driver.pid !== undefined && spawnSync("pgrep", ["-P", String(driver.pid)]).status === 0;
  if (driver.pid !== undefined) spawnSync("pkill", ["-TERM", "-P", String(driver.pid)]);
  driver.kill();
  if (launched && (await programEnded(exitFile, 15_000)) === null) {
    throw new WebDriverError("the program was still running 15 s after its session ended");
  }
}

async function waitForDriver(base: string): Promise<void> {
  const deadline = Date.now() + 10_000;
  for (;;) {
    try {
      const res = await fetch(`${base}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new WebDriverError("WebKitWebDriver did not start");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function request(base: string, method: string, route: string, timeoutMs: number, body?: unknown): Promise<unknown> {
  const res = await fetch(`${base}${route}`, {
    method,
    signal: AbortSignal.timeout(timeoutMs),
    headers: body === undefined ? undefined : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const payload = (await res.json()) as { value: unknown };
  if (!res.ok) {
    const value = payload.value as { error?: string; message?: string };
    throw new WebDriverError(`${method} ${route}: ${value?.error ?? res.status}: ${value?.message ?? ""}`);
  }
  return payload.value;
}
