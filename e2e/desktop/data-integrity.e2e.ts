import { writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { ProbeOutcome } from "../../frontend/data/testing/pipelined-probes";
import { bundlePageScript } from "../lib/test-page";
import { sqlite3 } from "../lib/sqlite-shell";
import { DesktopSession, makeUserDirs } from "../lib/webdriver";

type Outcome = { ok: true; value: unknown } | { ok: false; error: string };

const bundleHarness = () => bundlePageScript(path.join(import.meta.dirname, "data-harness/data-harness.ts"));


// The data layer in the real program, over its SQL service and kelvora.db.
describe("the data layer in the desktop program", () => {
  const dirs = makeUserDirs();
  const answerFile = path.join(dirs.home, "dialog-answer");
  const liveFile = path.join(dirs.config, "com.brantwell.kelvora", "kelvora.db");
  let session: DesktopSession;

  const run = <T>(script: string, ...args: unknown[]) =>
    session.executeAsync<T>(`const done = arguments[arguments.length - 1]; (${script})(...arguments).then(done);`, ...args);
  const sql = (kind: "execute" | "query", text: string) =>
    run<Outcome>("(kind, text) => window.kelvoraData[kind](text)", kind, text);

  beforeAll(async () => {
    const harness = await bundleHarness();
    writeFileSync(answerFile, "");
    process.env.KELVORA_TEST_DIALOG_ANSWER = answerFile;
    session = await DesktopSession.start({ dirs });
    await session.waitForFrameStart();
    await session.execute(harness);
  });
  afterAll(async () => {
    await session?.close();
  });

  const probes = Array.from({ length: 500 }, (_, i) => i + 1);
  it.each([
    ["commits 500 pipelined writes in order, a read half-way seeing the 250 before it", "none", { error: null, midRead: { c: 250, m: 250 }, written: probes }],
    ["writes nothing when the 250th fails its constraint", "constraint", { error: expect.stringContaining("UNIQUE constraint failed: probe.id"), midRead: null, written: [] }],
    ["writes nothing when the 250th is an INSERT OR ROLLBACK that fails", "or rollback", { error: expect.stringContaining("UNIQUE constraint failed: probe.id"), midRead: null, written: [] }],
  ] as const)("%s", async (_name, failure, expected) => {
    expect(await run<ProbeOutcome>("(failure) => window.kelvoraData.pipeline(failure)", failure)).toEqual(expected);
  });

  it("runs statements issued during a restore after it, on the restored file, which stays sound", async () => {
    for (const text of ["DELETE FROM products", "INSERT INTO products (id, name) VALUES ('p1', 'amoxicillin'), ('p2', 'zinc')"]) {
      expect(await sql("execute", text)).toEqual({ ok: true, value: null });
    }
    const backup = path.join(dirs.home, "monday.klv");
    writeFileSync(answerFile, backup);
    expect(await run<Outcome>("() => window.kelvoraData.backup()")).toEqual({ ok: true, value: { success: true, path: backup } });
    expect(await sql("execute", "INSERT INTO products (id, name) VALUES ('p3', 'vitamin c')")).toEqual({ ok: true, value: null });

    writeFileSync(answerFile, backup);
    const { restore, during } = await run<{ restore: Outcome; during: Outcome[] }>("() => window.kelvoraData.restoreWhileBusy()");
    expect(restore).toEqual({ ok: true, value: { success: true } });
    expect(during).toEqual([
      { ok: true, value: [{ name: "amoxicillin" }, { name: "zinc" }] },
      { ok: true, value: null },
      { ok: true, value: "open" },
    ]);
    expect(await sql("query", "SELECT id FROM products ORDER BY id")).toEqual({
      ok: true,
      value: [{ id: "p-during" }, { id: "p1" }, { id: "p2" }],
    });

    await session.close();
    expect(sqlite3(liveFile, "PRAGMA integrity_check; SELECT count(*) FROM products;")).toBe("ok\n3");
  });
});
