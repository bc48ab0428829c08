// A small W3C WebDriver client for WebKitWebDriver, which starts and drives the real desktop program
// (the development build: release builds refuse automation).
import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";

export const BUILD_DIR = path.resolve(import.meta.dirname, "../../build");
export const DEV_PROGRAM = path.join(BUILD_DIR, "kelvora-dev");
export const RELEASE_PROGRAM = path.join(BUILD_DIR, "kelvora");

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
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

export function userDirEnv(dirs: UserDirs): NodeJS.ProcessEnv {
  return {
    ...process.env,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
  };
}

export class WebDriverError extends Error {}

/** A host call's outcome as it crosses WebDriver: no value comes back as null. */
export type Outcome = { ok: true; value: unknown } | { ok: false; error: unknown };

// A program that refuses automation never answers the session request.
const SESSION_START_TIMEOUT_MS = 20_000;
const COMMAND_TIMEOUT_MS = 30_000;

export class DesktopSession {
  private constructor(
    private readonly driver: ChildProcess,
    private readonly base: string,
    readonly id: string,
  ) {}

  static async start(options: { program?: string; dirs?: UserDirs; args?: string[] } = {}): Promise<DesktopSession> {
    const port = await freePort();
    const dirs = options.dirs ?? makeUserDirs();
    const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env: userDirEnv(dirs), stdio: "ignore" });
    const base = `http://127.0.0.1:${port}`;
    try {
      await waitForDriver(base);
      const created = await request(base, "POST", "/session", SESSION_START_TIMEOUT_MS, {
        capabilities: {
          alwaysMatch: {
            "webkitgtk:browserOptions": { binary: options.program ?? DEV_PROGRAM, args: options.args ?? [] },
          },
        },
      });
      return new DesktopSession(driver, base, (created as { sessionId: string }).sessionId);
    } catch (error) {
      stopDriver(driver);
      throw error;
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

  title(): Promise<string> {
    return this.command("GET", "/title") as Promise<string>;
  }

  url(): Promise<string> {
    return this.command("GET", "/url") as Promise<string>;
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

  /** Ends the session (the program's window closes) and stops the driver and the program. */
  async close(): Promise<void> {
    try {
      await this.command("DELETE", "");
    } catch {
      // The program may quit before the driver answers; the session is over either way.
    } finally {
      stopDriver(this.driver);
    }
  }
}

/** Stops the driver and the program it started, so no window outlives its test. */
function stopDriver(driver: ChildProcess): void {
  if (driver.pid !== undefined) spawnSync("pkill", ["-TERM", "-P", String(driver.pid)]);
  driver.kill();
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
