// The Node stand-in of the desktop host's SQL service answers the shared table of cases exactly as
// the real service does in its own GoogleTest suite (sql_bridge/tests/service_cases.json).
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { createNodeHostSql, type NodeHostSql } from "./node-host-sql";

interface Table<Case> {
  setup?: string[];
  cases: Case[];
}
interface ServiceCases {
  urls: Table<{ url: string; file?: string; error?: string }>;
  binding: Table<{ column: string; parameter: unknown; stored: unknown; storage: string }>;
  /** `hostOnly` names what the stand-in cannot do; such a case is skipped here, by name. */
  decoding: Table<{ select: string; rows: string; hostOnly?: string }>;
  errors: Table<{ statement: string; values: unknown[]; error: string }>;
}

const CASES: ServiceCases = JSON.parse(
  readFileSync(path.resolve(import.meta.dirname, "../../../sql_bridge/tests/service_cases.json"), "utf8"),
);
const DB = "sqlite:kelvora.db";

describe("the Node stand-in of the host SQL service", () => {
  let home: string;
  let host: NodeHostSql;
  const configDir = () => path.join(home, "com.brantwell.kelvora");
  const failure = (promise: Promise<unknown>) => promise.then((value) => ({ answered: value }), (error: unknown) => ({ error }));

  async function open(setup: string[] = []): Promise<void> {
    home = mkdtempSync(path.join(tmpdir(), "kelvora-stand-in-"));
    host = createNodeHostSql(configDir());
    await host.invoke("plugin:sql|load", { db: DB });
    for (const query of setup) await host.invoke("plugin:sql|execute", { db: DB, query, values: [] });
  }
  afterEach(() => {
    host?.closeAll();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it.each(CASES.urls.cases)("load $url", async ({ url, file, error }) => {
    home = mkdtempSync(path.join(tmpdir(), "kelvora-stand-in-"));
    host = createNodeHostSql(configDir());
    if (error === undefined) {
      expect(await host.invoke("plugin:sql|load", { db: url })).toBe(url);
      expect(existsSync(path.join(configDir(), file!))).toBe(true);
    } else {
      expect(await failure(host.invoke("plugin:sql|load", { db: url }))).toEqual({ error });
      expect(existsSync(configDir())).toBe(false);
    }
  });

  it.each(CASES.binding.cases)("binds $parameter into column $column", async ({ column, parameter, stored, storage }) => {
    await open(CASES.binding.setup);
    await host.invoke("plugin:sql|execute", { db: DB, query: `INSERT INTO t (${column}) VALUES (?)`, values: [parameter] });
    const rows = await host.invoke("plugin:sql|select", { db: DB, query: `SELECT ${column} AS v, typeof(${column}) AS s FROM t`, values: [] });
    expect(rows).toEqual([{ v: stored, s: storage }]);
  });

  for (const { select, rows, hostOnly } of CASES.decoding.cases) {
    (hostOnly ? it.skip : it)(`decodes ${select}${hostOnly ? ` (host only: ${hostOnly})` : ""}`, async () => {
      await open();
      const answered = await host.invoke("plugin:sql|select", { db: DB, query: select, values: [] });
      // As a page reads the reply: parsed JSON, keys in the order the service wrote them.
      expect(JSON.stringify(answered)).toBe(JSON.stringify(JSON.parse(rows)));
    });
  }

  it.each(CASES.errors.cases)("refuses $statement $values", async ({ statement, values, error }) => {
    await open(CASES.errors.setup);
    for (const command of ["plugin:sql|execute", "plugin:sql|select"]) {
      expect(await failure(host.invoke(command, { db: DB, query: statement, values })), command).toEqual({ error });
    }
    expect(await host.invoke("plugin:sql|select", { db: DB, query: "SELECT count(*) AS n FROM sales", values: [] })).toEqual([{ n: 1 }]);
  });
});
