// The updater of the real program: a copy of the development program updates itself from the
// test's update server on loopback, with packages that Debian's minisign signs in the test; first
// through its service, then as the till's owner sees it in the window.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { machine, tmpdir } from "node:os";
import path from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { alive, singleInstanceOwner, until } from "../lib/single-instance";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, DEV_PROGRAM, makeUserDirs, type UserDirs } from "../lib/webdriver";

const sha256 = (bytes: Buffer) => createHash("sha256").update(bytes).digest("hex");

/** A minisign key pair made for this run (never kept): signs files, gives its public key as configured. */
function makeSigningKey(dir: string) {
  execFileSync("minisign", ["-G", "-W", "-p", "key.pub", "-s", "key.sec"], { cwd: dir, stdio: "ignore" });
  return {
    publicKey: readFileSync(path.join(dir, "key.pub")).toString("base64"),
    sign(bytes: Buffer): string {
      writeFileSync(path.join(dir, "signed"), bytes);
      execFileSync("minisign", ["-S", "-s", "key.sec", "-m", "signed", "-x", "signed.minisig"], { cwd: dir, stdio: "ignore" });
      return readFileSync(path.join(dir, "signed.minisig")).toString("base64");
    },
  };
}

describe("updater of the desktop program", () => {
  const work = mkdtempSync(path.join(tmpdir(), "kelvora-updater-"));
  const program = path.join(work, "kelvora-dev");
  const key = makeSigningKey(mkdtempSync(path.join(tmpdir(), "kelvora-update-key-")));
  const foreignKey = makeSigningKey(mkdtempSync(path.join(tmpdir(), "kelvora-update-key-")));
  // What the update server publishes: version 0.0.44, the program with bytes appended.
  const original = readFileSync(DEV_PROGRAM);
  const published = { version: "0.0.44", package: Buffer.concat([original, Buffer.from("\n0.0.44\n")]), signature: "" };
  let server: Server;
  let manifestRequests = 0;
  let packageRequests = 0;
  let session: DesktopSession | undefined;
  let dirs: UserDirs;
  let restarted: number | undefined;

  beforeAll(async () => {
    server = createServer((req, res) => {
      if (req.url === "/updater.json") {
        const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
        const platforms = { [`linux-${machine()}`]: { url: `${base}/package`, signature: published.signature } };
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ version: published.version, platforms }));
        manifestRequests++;
      } else if (req.url === "/package") {
        packageRequests++;
        res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": published.package.length });
        res.end(published.package);
      } else {
        res.writeHead(404).end();
      }
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    process.env.KELVORA_TEST_UPDATE_ENDPOINT = `http://127.0.0.1:${(server.address() as AddressInfo).port}/updater.json`;
    process.env.KELVORA_TEST_UPDATE_PUBKEY = key.publicKey;
  });

  afterEach(async () => {
    published.version = "0.0.44";
    await session?.close();
    session = undefined;
    if (restarted !== undefined && alive(restarted)) {
      process.kill(restarted, "SIGTERM");
      const pid = restarted;
      await until(() => !alive(pid), "the restarted program has ended");
    }
    restarted = undefined;
    published.version = "0.0.44";
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  /** Starts the copy with nothing newer published, then publishes 0.0.44 for the service calls. */
  async function start(): Promise<DesktopSession> {
    published.version = "0.0.0";
    const asked = manifestRequests;
    const running = await startWindow();
    // The window's own check at start has had its answer: nothing newer.
    await until(() => manifestRequests > asked, "the window checked for an update");
    published.version = "0.0.44";
    return running;
  }

  async function startWindow(): Promise<DesktopSession> {
    // A new file, not one written over: the last test's program may still be ending.
    rmSync(program, { force: true });
    copyFileSync(DEV_PROGRAM, program);
    chmodSync(program, 0o755);
    dirs = makeUserDirs();
    session = await DesktopSession.start({ program, dirs });
    await session.waitFor("return document.readyState === 'complete'");
    // Collects the download's progress events.
    await session.execute(
      `window.__updateEvents = [];
       window.addEventListener("kelvora:host-event", (e) => {
         if (e.detail.event === "update-download") window.__updateEvents.push(e.detail.payload);
       });`,
    );
    return session;
  }

  it("installs a signed package over the program, reporting its progress", async () => {
    published.signature = key.sign(published.package);
    const running = await start();
    expect(await running.invoke("plugin:updater|check")).toEqual({ ok: true, value: { version: "0.0.44", currentVersion: "0.0.43" } });
    expect(await running.invoke("plugin:updater|download_and_install")).toEqual({ ok: true, value: null });

    expect(sha256(readFileSync(program))).toBe(sha256(published.package));
    const events = await running.execute<{ event: string; data: { contentLength?: number; chunkLength?: number } }[]>(
      "return window.__updateEvents",
    );
    expect(events[0]).toEqual({ event: "Started", data: { contentLength: published.package.length } });
    expect(events.at(-1)?.event).toBe("Finished");
    const received = events.filter((e) => e.event === "Progress").reduce((sum, e) => sum + (e.data.chunkLength ?? 0), 0);
    expect(received).toBe(published.package.length);
    // Still runnable, and the program went on working.
    expect(execFileSync("stat", ["-c", "%a", program], { encoding: "utf8" }).trim()).toBe("755");
    expect(await running.invokeValue("plugin:app|version")).toBe("0.0.43");
  });

  const MISMATCH = "the update's signature does not match the signing key";
  it.each([
    ["tampered", () => ({ bytes: Buffer.concat([original, Buffer.from("\n0.0.44 tampered\n")]), signature: key.sign(published.package) }), MISMATCH],
    ["unsigned", () => ({ bytes: published.package, signature: "" }), "the update carries no signature"],
    ["signed with another key", () => ({ bytes: published.package, signature: foreignKey.sign(published.package) }), MISMATCH],
  ])("refuses a package that is %s and leaves the program as it was", async (_kind, make, refusal) => {
    const kept = published.package;
    ({ bytes: published.package, signature: published.signature } = make());
    try {
      const running = await start();
      expect((await running.invoke("plugin:updater|check")).ok).toBe(true);
      expect(await running.invoke("plugin:updater|download_and_install")).toEqual({ ok: false, error: refusal });
      expect(sha256(readFileSync(program))).toBe(sha256(original));
      expect(await running.invokeValue("plugin:app|version")).toBe("0.0.43");
    } finally {
      published.package = kept;
    }
  });

  it("refuses every update before downloading when no signing key is configured", async () => {
    published.signature = key.sign(published.package);
    process.env.KELVORA_TEST_UPDATE_PUBKEY = "";
    try {
      const running = await start();
      expect((await running.invoke("plugin:updater|check")).ok).toBe(true);
      const before = packageRequests;
      expect(await running.invoke("plugin:updater|download_and_install")).toEqual({
        ok: false,
        error: "no update-signing key is configured; updates are refused",
      });
      expect(packageRequests).toBe(before);
      expect(sha256(readFileSync(program))).toBe(sha256(original));
    } finally {
      process.env.KELVORA_TEST_UPDATE_PUBKEY = key.publicKey;
    }
  });
  const shown = (text: string) => `return document.body.innerText.includes(${JSON.stringify(text)})`;
  const click = (running: DesktopSession, label: string) =>
    running.execute(
      `const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(label)});
       setTimeout(() => button.click(), 200); return Boolean(button);`,
    );

  /** The window as it opens on a published 0.0.44, its crash reports kept on this machine. */
  async function openOnPublishedUpdate(): Promise<DesktopSession> {
    const running = await start();
    await running.execute("localStorage.setItem('kelvo_api_url', 'http://127.0.0.1:9/api/v1'); location.reload(); return null;");
    await running.waitFor("return document.readyState === 'complete' && localStorage.getItem('kelvo_api_url') !== null");
    return running;
  }

  it("installs a same-major update at start without asking, then restarts into it on request", async () => {
    published.signature = key.sign(published.package);
    const running = await openOnPublishedUpdate();
    await running.waitFor(shown("Update Ready to Apply"), 30_000);
    expect(await running.execute(shown("A new patch has been downloaded securely in the background. Restart the application to apply the fixes."))).toBe(true);
    expect(sha256(readFileSync(program))).toBe(sha256(published.package));

    const first = await until(singleInstanceOwner, "the program owns its bus name");
    expect(await click(running, "Restart to Apply")).toBe(true);
    restarted = await until(() => {
      const now = singleInstanceOwner();
      return now !== null && now !== first ? now : null;
    }, "the updated program owns the bus name");
  });

  it("asks before a new major version, and leaves the program as it was on Later", async () => {
    published.signature = key.sign(published.package);
    const running = await start();
    // start() published 0.0.44 for the service calls; the window's next document sees 1.0.0.
    published.version = "1.0.0";
    await running.execute("location.reload(); return null;");
    await running.waitFor(shown("Version 1.0.0 is ready to install. This is a major update featuring new improvements!"), 20_000);
    expect(await click(running, "Later")).toBe(true);
    await running.waitFor(shown("Check for updates"));
    expect(sha256(readFileSync(program))).toBe(sha256(original));
  });

  it("shows a refused update as failed for a while, records why, and goes on working", async () => {
    published.signature = "";
    const running = await openOnPublishedUpdate();
    await running.waitFor(shown("Update failed"));
    await running.waitFor(shown("Check for updates"), 10_000);
    expect(sha256(readFileSync(program))).toBe(sha256(original));
    const file = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
    // A report made before the database opened waits in the page's storage for the next start.
    await running.execute("location.reload(); return null;");
    await running.waitFor("return document.readyState === 'complete'");
    await until(
      () => sqlite3(file, "SELECT content FROM feedback").includes("[Updater] Failed to download/install update to v0.0.44: the update carries no signature"),
      "the refusal is in the crash log",
    );
    expect(await running.invokeValue("plugin:app|version")).toBe("0.0.43");
  });
});
