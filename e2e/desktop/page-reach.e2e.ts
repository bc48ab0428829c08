// What a page can reach through the host, tried as a hostile page would: files outside the
// application's directories by SQL or through links, and text the bridge must not mistake for
// a forgery.
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, symlinkSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { DesktopSession, makeUserDirs, RELEASE_PROGRAM, userDirEnv } from "../lib/webdriver";

const NOT_AUTHORIZED = "error returned from database: (code: 23) not authorized";

describe("what a page can reach", () => {
  const dirs = makeUserDirs();
  const appData = path.join(dirs.data, "com.brantwell.kelvora");
  const outside = mkdtempSync(path.join(tmpdir(), "kelvora-outside-"));
  const answerFile = path.join(dirs.home, "dialog-answer");
  const db = "sqlite:reach-probe.db";
  let session: DesktopSession;

  beforeAll(async () => {
    writeFileSync(answerFile, "");
    process.env.KELVORA_TEST_DIALOG_ANSWER = answerFile;
    mkdirSync(appData, { recursive: true });
    session = await DesktopSession.start({ dirs });
    await session.waitFor("return document.readyState === 'complete'");
    expect(await session.invoke("plugin:sql|load", { db })).toEqual({ ok: true, value: db });
  });
  afterAll(async () => {
    await session?.close();
    delete process.env.KELVORA_TEST_DIALOG_ANSWER;
  });

  const execute = (query: string, values: unknown[] = []) => session.invoke("plugin:sql|execute", { db, query, values });
  const select = (query: string, values: unknown[] = []) => session.invoke("plugin:sql|select", { db, query, values });

  it("lets SQL attach or write no file but the one picked in the save dialog", async () => {
    const foreign = path.join(outside, "foreign.db");
    writeFileSync(foreign, "");
    expect(await execute("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('kept')")).toMatchObject({ ok: true });
    for (const [query, values, error] of [
      ["ATTACH DATABASE ? AS x", [foreign], NOT_AUTHORIZED],
      ["VACUUM INTO ?", [path.join(outside, "copy.db")], "error returned from database: (code: 23) authorization denied"],
      ["DETACH DATABASE main", [], NOT_AUTHORIZED],
    ] as const) {
      expect(await execute(query, [...values]), query).toEqual({ ok: false, error });
    }
    expect(existsSync(path.join(outside, "copy.db"))).toBe(false);

    const picked = path.join(outside, "picked.klv");
    writeFileSync(answerFile, picked);
    expect(await session.invoke("plugin:dialog|save", {})).toEqual({ ok: true, value: picked });
    expect(await execute("VACUUM INTO ?", [picked])).toMatchObject({ ok: true });
    expect(existsSync(picked)).toBe(true);
  });

  it("follows no link out of the application's directories, and lstat reports the link itself", async () => {
    const planted = path.join(outside, "planted.txt");
    symlinkSync(planted, path.join(appData, "dangling"));
    symlinkSync(path.join(outside, "made-dir"), path.join(appData, "dangling-dir"));
    const dangling = path.join(appData, "dangling");
    expect(await session.invoke("plugin:fs|write_text_file", { path: dangling, data: "x" })).toEqual({
      ok: false,
      error: `forbidden path: ${dangling}`,
    });
    expect(await session.invoke("plugin:fs|mkdir", { path: path.join(appData, "dangling-dir", "sub"), recursive: true }))
      .toMatchObject({ ok: false });
    expect(existsSync(planted)).toBe(false);
    expect(existsSync(path.join(outside, "made-dir"))).toBe(false);

    const link = await session.invoke("plugin:fs|lstat", { path: dangling });
    expect(link).toMatchObject({ ok: true, value: { isSymlink: true, isFile: false } });
  });

  it("reads a file in pieces by resource id, inside the scope only", async () => {
    const inside = path.join(appData, "piece.txt");
    writeFileSync(inside, "SQLite format 3\0and the rest");
    const secret = path.join(outside, "secret.txt");
    writeFileSync(secret, "secret");
    expect(await session.invoke("plugin:fs|open", { path: secret })).toEqual({ ok: false, error: `forbidden path: ${secret}` });
    const rid = await session.invokeValue<number>("plugin:fs|open", { path: inside, options: { read: true } });
    expect(await session.invoke("plugin:fs|read", { rid, len: 16 })).toEqual({
      ok: true,
      value: [..."SQLite format 3"].map((c) => c.charCodeAt(0)).concat(0),
    });
    expect(await session.invoke("plugin:resources|close", { rid })).toEqual({ ok: true, value: null });
    expect(await session.invoke("plugin:fs|read", { rid, len: 16 })).toEqual({ ok: false, error: `resource id ${rid} is invalid` });
  });

  it("gives a popup of the application's own pages no bridge, so it cannot call the host", async () => {
    const popup = await session.executeAsync<Record<string, unknown>>(
      `const done = arguments[arguments.length - 1];
       const popup = window.open("kelvora://localhost/index.html");
       const look = () => {
         if (popup.location.href === "about:blank" || popup.document.readyState !== "complete") return setTimeout(look, 50);
         const forged = popup.webkit.messageHandlers.kelvora.postMessage({ cmd: "plugin:app|name", args: {} })
           .then((reply) => String(JSON.parse(reply).error), (e) => "threw " + String(e));
         forged.then((refusal) => {
           done({ href: popup.location.href, ipc: typeof popup.__KELVORA_IPC__, host: typeof popup.__KELVORA_HOST__, refusal });
           popup.close();
         });
       };
       look();`,
    );
    expect(popup).toEqual({
      href: "kelvora://localhost/index.html",
      ipc: "undefined",
      host: "undefined",
      refusal: "the caller is not allowed to use the command bridge",
    });
    expect(await session.invoke("plugin:app|name")).toEqual({ ok: true, value: "Kelvora" });
  });

  it("passes a lone surrogate on as the replacement character", async () => {
    expect(await session.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__KELVORA_IPC__.invoke("plugin:sql|select", { db: "${db}", query: "SELECT ? AS v", values: ["cut \\ud83d"] })
         .then((rows) => done(rows[0].v), (error) => done("refused: " + error));`,
    )).toBe("cut \ufffd");
    expect(await select("SELECT ? AS v", ["\ude00 end"])).toEqual({ ok: true, value: [{ v: "\ufffd end" }] });
  });
});

/** True when something accepts a TCP connection on the loopback port. */
function listening(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect({ host: "127.0.0.1", port });
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });
}

describe("release build", () => {
  it("serves no inspector whatever the environment asks", async () => {
    const [httpPort, remotePort] = [42000 + Math.floor(Math.random() * 1000), 43000 + Math.floor(Math.random() * 1000)];
    const program = spawn(RELEASE_PROGRAM, [], {
      env: {
        ...userDirEnv(makeUserDirs()),
        WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${httpPort}`,
        WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${remotePort}`,
      },
      stdio: "ignore",
    });
    const exited = new Promise<number | null>((resolve) => program.once("exit", (code) => resolve(code)));
    try {
      // The window is up once the web context that would serve the inspector exists.
      const found = spawnSync("xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(program.pid), "--name", "^Kelvora$"], {
        timeout: 30_000,
        encoding: "utf8",
      });
      expect(found.stdout.trim()).not.toBe("");
      expect([await listening(httpPort), await listening(remotePort)]).toEqual([false, false]);
    } finally {
      program.kill("SIGTERM");
    }
    expect(await exited).toBe(0);
  });
});
