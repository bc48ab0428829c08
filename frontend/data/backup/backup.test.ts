import fs from "node:fs";
import path from "node:path";
import Database from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { execute, initDatabase, query } from "../db";
import { createTestDatabase, ENGINES, type TestDatabase } from "../testing/test-database";
import { backupFileName, hasSqliteHeader, NOT_SQLITE_MESSAGE, resetDatabase } from ".";
import { restoreFromFile, writeBackupFile } from "./desktop";
import { clearBusinessData, clearForNewStore } from "./reset";

describe("backup file", () => {
  it.each([
    // 23:59:59 in Lagos (UTC+1) is still the previous evening in UTC.
    ["2026-03-01T23:59:59+01:00", "kelvora_backup_2026-03-01_22-59-59.klv"],
    ["2026-12-31T00:30:05+01:00", "kelvora_backup_2026-12-30_23-30-05.klv"],
    ["2027-01-01T00:00:00Z", "kelvora_backup_2027-01-01_00-00-00.klv"],
  ])("names a backup made at %s %s", (moment, name) => {
    expect(backupFileName(new Date(moment))).toBe(name);
  });

  const encode = (text: string) => new TextEncoder().encode(text);
  it.each([
    ["a real database", new Uint8Array(new Database(":memory:").serialize()), true],
    ["the header alone", encode("SQLite format 3\0"), true],
    ["a text file", encode("id,name\n1,paracetamol\n"), false],
    ["the header without its NUL", encode("SQLite format 3 "), false],
    ["a truncated header", encode("SQLite form"), false],
    ["nothing", new Uint8Array(), false],
  ])("checks the header of %s", (_, bytes, expected) => {
    expect(hasSqliteHeader(bytes)).toBe(expected);
  });
});

/** The host's dialogs answer from a queue; the file service works on the real disk. */
function desktopHost(test: TestDatabase, dir: string) {
  const answers: Array<string | null> = [];
  const dialogs: Array<{ command: string; args: Record<string, unknown> }> = [];
  /** Runs once, when the restore first touches the file system after closing the database. */
  let onFirstFileCall: (() => void) | null = null;
  const invoke = async (command: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    if (command.startsWith("plugin:sql|")) return test.hostSql.invoke(command, args);
    // Before the close the restore only stages and checks the picked file; its first look at the
    // live file comes after.
    if (command === "plugin:fs|exists" && onFirstFileCall) {
      const during = onFirstFileCall;
      onFirstFileCall = null;
      during();
    }
    switch (command) {
      case "plugin:dialog|save":
      case "plugin:dialog|open":
        dialogs.push({ command, args });
        return answers.shift() ?? null;
      case "plugin:path|resolve_directory":
        return path.join(dir, String(args.path));
      case "plugin:fs|open":
        return fs.openSync(String(args.path), "r");
      case "plugin:fs|read": {
        const piece = Buffer.alloc(Number(args.len));
        return Array.from(piece.subarray(0, fs.readSync(Number(args.rid), piece)));
      }
      case "plugin:resources|close":
        fs.closeSync(Number(args.rid));
        return null;
      case "plugin:fs|exists":
        return fs.existsSync(String(args.path));
      case "plugin:fs|copy_file":
        fs.copyFileSync(String(args.fromPath), String(args.toPath));
        return null;
      case "plugin:fs|rename":
        fs.renameSync(String(args.oldPath), String(args.newPath));
        return null;
      case "plugin:fs|remove":
        fs.rmSync(String(args.path));
        return null;
      default:
        throw `Command ${command} not found`;
    }
  };
  return {
    invoke,
    answers,
    dialogs,
    duringRestore(work: () => void) {
      onFirstFileCall = work;
    },
  };
}

describe("desktop backup and restore", () => {
  let test: TestDatabase;
  let dir: string;
  let host: ReturnType<typeof desktopHost>;
  const liveFile = () => test.hostSql.filePath("sqlite:kelvora.db");
  const productNames = async () => (await query<{ name: string }>("SELECT name FROM products ORDER BY name")).map((r) => r.name);

  beforeEach(async () => {
    test = createTestDatabase("host");
    dir = path.dirname(liveFile());
    host = desktopHost(test, dir);
    await execute("INSERT INTO products (id, name) VALUES ('p1', 'amoxicillin'), ('p2', 'zinc')");
  });
  afterEach(() => test.cleanup());

  it("writes a complete, checked copy to the chosen path, apostrophes included", async () => {
    const target = path.join(dir, "owner's backup.klv");
    host.answers.push(target);
    const now = new Date("2026-05-04T10:20:30Z");
    expect(await writeBackupFile(host.invoke, now)).toEqual({ success: true, path: target });
    expect(host.dialogs[0].args).toMatchObject({
      defaultPath: "kelvora_backup_2026-05-04_10-20-30.klv",
      filters: [{ name: "Kelvora Backup", extensions: ["klv"] }],
    });
    const copy = new Database(target, { readonly: true });
    expect(copy.pragma("integrity_check", { simple: true })).toBe("ok");
    expect(copy.prepare("SELECT count(*) AS n FROM products").get()).toEqual({ n: 2 });
    copy.close();
  });

  it.each([
    ["someone's notes", (file: string) => fs.writeFileSync(file, "opening float: 5000\n"), /file is not a database/],
    ["an older backup", (file: string) => new Database(file).exec("CREATE TABLE t (n)").close(), /output file already exists/],
  ])("refuses to write over %s with SQLite's message and leaves the file as it was", async (_, lay, message) => {
    const target = path.join(dir, "taken.klv");
    lay(target);
    const before = fs.readFileSync(target);
    host.answers.push(target);
    await expect(writeBackupFile(host.invoke)).rejects.toThrow(message);
    expect(fs.readFileSync(target)).toEqual(before);
  });

  it("does nothing when a dialog is cancelled", async () => {
    expect(await writeBackupFile(host.invoke)).toEqual({ success: false });
    expect(await restoreFromFile(host.invoke)).toEqual({ success: false });
    expect(await productNames()).toEqual(["amoxicillin", "zinc"]);
  });

  it("refuses a file that is not SQLite and changes nothing", async () => {
    const fake = path.join(dir, "export.db");
    fs.writeFileSync(fake, "id,name\n1,paracetamol\n");
    host.answers.push(fake);
    await expect(restoreFromFile(host.invoke)).rejects.toThrow(NOT_SQLITE_MESSAGE);
    expect(fs.existsSync(liveFile() + ".pre-restore-backup")).toBe(false);
    expect(fs.existsSync(liveFile() + ".restore-incoming")).toBe(false);
    await execute("INSERT INTO products (id, name) VALUES ('p3', 'vitamin c')");
    expect(await productNames()).toEqual(["amoxicillin", "vitamin c", "zinc"]);
  });

  it("replaces the database, keeping the last committed change in the safety copy", async () => {
    const backup = path.join(dir, "monday.klv");
    host.answers.push(backup);
    await writeBackupFile(host.invoke);
    // Committed after the backup: only the safety copy has it.
    await execute("INSERT INTO products (id, name) VALUES ('p3', 'vitamin c')");

    host.answers.push(backup);
    expect(await restoreFromFile(host.invoke)).toEqual({ success: true });
    expect(host.dialogs[1].args).toMatchObject({
      multiple: false,
      filters: [{ name: "Kelvora Backup", extensions: ["klv", "db", "sqlite", "sqlite3"] }],
    });

    const safety = new Database(liveFile() + ".pre-restore-backup", { readonly: true });
    expect(safety.prepare("SELECT count(*) AS n FROM products").get()).toEqual({ n: 3 });
    safety.close();
    // The next statement opens the restored file, and the program goes on writing to it.
    expect(await productNames()).toEqual(["amoxicillin", "zinc"]);
    await execute("INSERT INTO products (id, name) VALUES ('p4', 'ors')");
    expect(await productNames()).toEqual(["amoxicillin", "ors", "zinc"]);
  });

  it("holds back statements issued while the file is swapped, then runs them on the restored file", async () => {
    const backup = path.join(dir, "monday.klv");
    host.answers.push(backup);
    await writeBackupFile(host.invoke);
    await execute("INSERT INTO products (id, name) VALUES ('p3', 'vitamin c')");

    let during: Promise<unknown>[] = [];
    host.duringRestore(() => {
      during = [
        query<{ name: string }>("SELECT name FROM products ORDER BY name"),
        execute("INSERT INTO products (id, name) VALUES ('p5', 'iron')"),
        initDatabase(),
      ];
    });
    host.answers.push(backup);
    expect(await restoreFromFile(host.invoke)).toEqual({ success: true });
    const [read, written] = await Promise.all(during);
    expect(read).toEqual([{ name: "amoxicillin" }, { name: "zinc" }]);
    expect(written).toBeUndefined();
    expect(await productNames()).toEqual(["amoxicillin", "iron", "zinc"]);
    test.hostSql.closeAll();
    const file = new Database(liveFile(), { readonly: true });
    expect(file.pragma("integrity_check", { simple: true })).toBe("ok");
    expect(file.prepare("SELECT count(*) AS n FROM products").get()).toEqual({ n: 3 });
    file.close();
  });
});

describe.each(ENGINES)("clearing the device (%s)", (engine) => {
  let test: TestDatabase;
  beforeEach(async () => {
    test = createTestDatabase(engine);
    await execute("INSERT INTO stores (id, name) VALUES ('s1', 'Main')");
    await execute("INSERT INTO users (id, first_name, pin, store_id) VALUES ('u1', 'Ada', 'hash', 's1')");
    await execute("INSERT INTO products (id, name, store_id) VALUES ('p1', 'zinc', 's1')");
    await execute("INSERT INTO _sync_queue (table_name, record_id, operation, created_at) VALUES ('products', 'p1', 'INSERT', '2026-01-01')");
  });
  afterEach(() => test.cleanup());

  const count = async (table: string) => (await query<{ n: number }>(`SELECT count(*) AS n FROM ${table}`))[0].n;

  it("keeps stores and staff on a device reset, and queues nothing for the cloud", async () => {
    let reloads = 0;
    await clearBusinessData(() => reloads++);
    expect(reloads).toBe(1);
    expect([await count("stores"), await count("users"), await count("products"), await count("_sync_queue")]).toEqual([
      1, 1, 0, 0,
    ]);
  });

  it("leaves nothing of the old store before the device changes store", async () => {
    await clearForNewStore();
    expect([await count("stores"), await count("users"), await count("products")]).toEqual([0, 0, 0]);
  });

  // Only browser tabs share a database image; the desktop program has no read-only tab to refuse in.
  it.skipIf(engine === "host")("refuses in a read-only tab", async () => {
    test.persistence.writer = false;
    await expect(resetDatabase()).rejects.toThrow(/read-only/);
    test.persistence.writer = true;
    expect(await count("products")).toBe(1);
  });
});
