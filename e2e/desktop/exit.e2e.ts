// The window under a full SQL queue, and the program's exit while a statement never ends.
import { afterEach, describe, expect, it } from "vitest";
import { alive, singleInstanceOwner, until } from "../lib/single-instance";
import { DesktopSession } from "../lib/webdriver";

const ENDLESS = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS n FROM c";

describe("exit under load", () => {
  let session: DesktopSession | undefined;
  let restarted: number | undefined;
  afterEach(async () => {
    await session?.close();
    session = undefined;
    if (restarted !== undefined && alive(restarted)) process.kill(restarted, "SIGTERM");
    restarted = undefined;
  });

  // Asked for after the script has answered, so the driver's reply does not race the exit.
  const later = (command: string) => `setTimeout(() => window.__KELVORA_IPC__.invoke("${command}"), 100); return null;`;
  it.each([
    ["the window is closed", (s: DesktopSession) => s.execute(later("plugin:window|close")), false],
    ["the program is asked to stop", (_: DesktopSession, pid: number) => process.kill(pid, "SIGTERM"), false],
    ["the program restarts", (s: DesktopSession) => s.execute(later("plugin:process|restart")), true],
  ])("answers at once behind a full queue, and ends with status 0 when %s", async (_, trigger, startsAgain) => {
    session = await DesktopSession.start();
    await session.waitFor("return document.readyState === 'complete'");
    const pid = await until(singleInstanceOwner, "the program owns its bus name");

    // One statement that never ends and 60 behind it: more than the queue holds.
    const behindTheQueue = await session.executeAsync<{ value?: unknown; answered?: number; error?: string }>(
      `const done = arguments[arguments.length - 1];
       const ipc = window.__KELVORA_IPC__;
       const db = "sqlite:exit-probe.db";
       let answered = 0;
       const count = () => { answered++; };
       ipc.invoke("plugin:sql|load", { db }).then(() => {
         ipc.invoke("plugin:sql|select", { db, query: arguments[0], values: [] }).then(count, count);
         for (let i = 0; i < 60; i++) ipc.invoke("plugin:sql|select", { db, query: "SELECT 1", values: [] }).then(count, count);
         return ipc.invoke("set_nav_bar_light", { isLight: true });
       }).then((value) => done({ value, answered }), (error) => done({ error: String(error) }));`,
      ENDLESS,
    );
    expect(behindTheQueue).toEqual({ value: null, answered: 0 });
    expect(await session.invoke("plugin:window|is_maximized")).toEqual({ ok: true, value: false });

    await trigger(session, pid);
    // The exit handlers interrupt the statement; the process ends well within this bound.
    expect(await session.exitStatus(5_000)).toBe(0);
    const next = startsAgain ? await until(singleInstanceOwner, "a new copy owns the bus name") : singleInstanceOwner();
    expect(next === null ? null : next !== pid).toBe(startsAgain ? true : null);
    if (next !== null) {
      restarted = next;
      process.kill(next, "SIGTERM");
      await until(() => singleInstanceOwner() === null, "the new copy released the name");
    }
  });
});
