import { existsSync, mkdirSync, mkdtempSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import Database from "better-sqlite3";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { DesktopSession, makeUserDirs, type Outcome, type UserDirs } from "../lib/webdriver";

async function open(dirs?: UserDirs): Promise<DesktopSession> {
  const session = await DesktopSession.start({ dirs });
  await session.waitFor("return document.readyState === 'complete'");
  return session;
}

describe("command bridge of the desktop window", () => {
  let session: DesktopSession | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
  });

  it("injects the host objects and answers or refuses each kind of command", async () => {
    session = await open();
    expect(await session.execute("return window.__KELVORA_HOST__")).toEqual({ os: "linux", windowLabel: "main" });
    expect(await session.execute("return Object.isFrozen(window.__KELVORA_HOST__)")).toBe(true);

    const cases: Array<[string, object | undefined, Outcome]> = [
      ["set_nav_bar_light", { isLight: true }, { ok: true, value: null }],
      [
        "set_nav_bar_light",
        {},
        {
          ok: false,
          error:
            "invalid args `isLight` for command `set_nav_bar_light`: command set_nav_bar_light missing required key isLight",
        },
      ],
      ["request_pin_widget", { any: 1 }, { ok: true, value: null }],
      ["set_nav_bar_lite", { isLight: true }, { ok: false, error: "Command set_nav_bar_lite not found" }],
      ["plugin:app|version", undefined, { ok: true, value: "0.0.43" }],
      ["plugin:app|identifier", undefined, { ok: true, value: "com.brantwell.kelvora" }],
      ["plugin:window|is_maximized", undefined, { ok: true, value: false }],
      ["plugin:window|is_decorated", undefined, { ok: true, value: false }],
      ["plugin:window|inner_size", undefined, { ok: true, value: { width: 1200, height: 800 } }],
      ["plugin:window|set_focus", undefined, { ok: false, error: "Command plugin:window|set_focus not allowed by ACL" }],
      ["plugin:os|platform", undefined, { ok: false, error: "Command plugin:os|platform not allowed by ACL" }],
      ["plugin:tray|new", undefined, { ok: false, error: "Command plugin:tray|new not found" }],
      ["plugin:shell|open", { path: "file:///etc/passwd" }, { ok: false, error: "only http, https, mailto and tel links can be opened" }],
    ];
    for (const [command, args, expected] of cases) {
      expect(await session.invoke(command, args), command).toEqual(expected);
    }
  });

  it("refuses messages that do not come through the injected bridge", async () => {
    session = await open();
    const forged = await session.executeAsync<string[]>(
      `const done = arguments[arguments.length - 1];
       const post = (message) => window.webkit.messageHandlers.kelvora.postMessage(message)
         .then((reply) => String(JSON.parse(reply).error), (e) => "threw " + String(e));
       Promise.all([post({ cmd: "plugin:app|version" }), post({ cmd: "plugin:app|version", token: 5 }), post("junk")])
         .then(done);`,
    );
    expect(forged).toEqual(Array(3).fill("the caller is not allowed to use the command bridge"));
    expect(await session.invoke("plugin:app|name")).toEqual({ ok: true, value: "Kelvora" });

    // Page code that hooks JSON encoding sees the caller's arguments, never the bridge's token.
    const hooked = await session.executeAsync<{ seen: string[][]; reply: unknown; refusal: unknown }>(
      `const done = arguments[arguments.length - 1];
       const seen = [];
       Object.defineProperty(Object.prototype, "toJSON", { configurable: true, value() { seen.push(Object.keys(this)); return this; } });
       const ipc = window.__KELVORA_IPC__;
       const settle = (call) => call.then((value) => ({ value }), (error) => ({ error }));
       Promise.all([settle(ipc.invoke("set_nav_bar_light", { isLight: true })), settle(ipc.invoke("plugin:app|name", { big: 1n }))])
         .then(([reply, refusal]) => { delete Object.prototype.toJSON; done({ seen, reply, refusal }); });`,
    );
    // The app's own calls may be encoded meanwhile; none of them exposes the message either.
    expect(hooked.seen).toEqual(expect.arrayContaining([["isLight"], ["big"]]));
    expect(hooked.seen.flat()).not.toContain("token");
    expect(hooked.reply).toEqual({ value: null });
    expect(hooked.refusal).toEqual({ error: expect.stringContaining("BigInt") });
  });

  it("reports the window's resize to the page", async () => {
    session = await open();
    const event = session.executeAsync<{ event: string; payload: { maximized: boolean } }>(
      `const done = arguments[arguments.length - 1];
       window.addEventListener("kelvora:host-event", (e) => { if (e.detail.payload.maximized) done(e.detail); });
       window.__KELVORA_IPC__.invoke("plugin:window|toggle_maximize");`,
    );
    const detail = await event;
    expect(detail.event).toBe("window-resized");
    expect(await session.invoke("plugin:window|is_maximized")).toEqual({ ok: true, value: true });
  });

  it("keeps file access inside the application's directories", async () => {
    const dirs = makeUserDirs();
    const appData = path.join(dirs.data, "com.brantwell.kelvora");
    const outside = mkdtempSync(path.join(tmpdir(), "kelvora-outside-"));
    writeFileSync(path.join(outside, "secret.txt"), "secret");
    mkdirSync(appData, { recursive: true });
    symlinkSync(outside, path.join(appData, "escape"));
    session = await open(dirs);

    const resolved = await session.invoke("plugin:path|resolve_directory", { directory: "appData" });
    expect(resolved).toEqual({ ok: true, value: appData });
    const inside = path.join(appData, "backups", "note.txt");
    expect(await session.invoke("plugin:fs|mkdir", { path: path.dirname(inside), recursive: true })).toEqual({ ok: true, value: null });
    expect(await session.invoke("plugin:fs|write_text_file", { path: inside, data: "kept" })).toEqual({ ok: true, value: null });
    expect(await session.invoke("plugin:fs|read_text_file", { path: inside })).toEqual({ ok: true, value: "kept" });

    for (const refused of [
      path.join(outside, "secret.txt"),
      `${appData}/../../../../${outside}/secret.txt`,
      path.join(appData, "escape", "secret.txt"),
      "/etc/passwd",
    ]) {
      expect(await session.invoke("plugin:fs|read_text_file", { path: refused }), refused).toEqual({
        ok: false,
        error: `forbidden path: ${refused}`,
      });
    }
    expect(await session.invoke("plugin:fs|write_text_file", { path: path.join(appData, "escape", "new.txt"), data: "x" }))
      .toMatchObject({ ok: false });
  });

  it("keeps local storage and IndexedDB across a restart", async () => {
    const dirs = makeUserDirs();
    const store = (body: string) =>
      `const done = arguments[arguments.length - 1];
       const opening = indexedDB.open("kelvora-probe", 1);
       opening.onupgradeneeded = () => opening.result.createObjectStore("kv");
       opening.onerror = () => done("open failed");
       opening.onsuccess = () => { const db = opening.result; ${body} };`;
    session = await open(dirs);
    await session.execute("localStorage.setItem('kelvora-probe', 'still here')");
    expect(
      await session.executeAsync(store(`const tx = db.transaction("kv", "readwrite");
        tx.objectStore("kv").put("kept", "key"); tx.oncomplete = () => { db.close(); done("written"); };`)),
    ).toBe("written");
    await session.close();

    session = await open(dirs);
    expect(await session.execute("return localStorage.getItem('kelvora-probe')")).toBe("still here");
    expect(
      await session.executeAsync(store(`const get = db.transaction("kv").objectStore("kv").get("key");
        get.onsuccess = () => done(get.result ?? null);`)),
    ).toBe("kept");
  });

  it("stays on the application's pages and saves downloads into the Downloads folder", async () => {
    const dirs = makeUserDirs();
    session = await open(dirs);
    // Neither a link elsewhere nor a window onto it is followed (an unopenable scheme, so nothing
    // is handed to the desktop either).
    // The driver's navigation answers once the program has decided on it.
    await session.navigate("ftp://example.com/");
    expect(await session.url()).toBe("kelvora://localhost/index.html");
    expect(await session.execute("return window.open('ftp://example.com/') === null")).toBe(true);

    await session.execute(`const a = document.createElement("a");
      a.href = URL.createObjectURL(new Blob(["day,total\\n1,2\\n"], { type: "text/csv" }));
      a.download = "report.csv"; document.body.append(a); a.click(); return null;`);
    const saved = path.join(dirs.home, "Downloads", "report.csv");
    const deadline = Date.now() + 10_000;
    while (!existsSync(saved) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
    expect(readFileSync(saved, "utf8")).toBe("day,total\n1,2\n");
  });

  it("runs the SQL service and closes its databases when the window closes", async () => {
    const dirs = makeUserDirs();
    session = await open(dirs);
    const db = "sqlite:bridge-probe.db";
    expect(await session.invoke("plugin:sql|load", { db })).toEqual({ ok: true, value: db });
    for (const query of [
      "PRAGMA journal_mode=WAL",
      "CREATE TABLE probe (zeta TEXT, alpha INTEGER)",
      "INSERT INTO probe (zeta, alpha) VALUES ('kept', 1)",
    ]) {
      expect(await session.invoke("plugin:sql|execute", { db, query, values: [] }), query).toMatchObject({ ok: true });
    }
    const rows = await session.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       window.__KELVORA_IPC__.invoke("plugin:sql|select", { db: "${db}", query: "SELECT zeta, alpha FROM probe", values: [] })
         .then((rows) => done(JSON.stringify(rows)), (e) => done(String(e)));`,
    );
    expect(rows).toBe('[{"zeta":"kept","alpha":1}]'); // keys in column order
    expect(await session.invoke("plugin:sql|select", { db: "sqlite:never.db", query: "SELECT 1", values: [] })).toEqual({
      ok: false,
      error: "database sqlite:never.db not loaded",
    });

    const closed = session;
    session = undefined;
    await closed.close();
    // The program has ended (its exit handler ran) before its files are looked at.
    expect(await closed.exitStatus()).toBe(0);
    const file = path.join(dirs.config, "com.brantwell.kelvora", "bridge-probe.db");
    expect(existsSync(`${file}-wal`)).toBe(false); // the exit handler closed the pool and checkpointed
    const reopened = new Database(file, { readonly: true });
    expect(reopened.prepare("SELECT zeta FROM probe").all()).toEqual([{ zeta: "kept" }]);
    reopened.close();
  });
});
