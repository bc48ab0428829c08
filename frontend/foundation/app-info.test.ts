import initSqlJs from "sql.js";
import { describe, expect, it } from "vitest";
import { APP_NAME } from "./app-info";

describe("test harness", () => {
  it("runs against real SQLite compiled for the browser", async () => {
    const SQL = await initSqlJs();
    const db = new SQL.Database();
    const [result] = db.exec("select sqlite_version() as v, json_object('app', ?) as j", [APP_NAME]);
    expect(result.values[0][1]).toBe('{"app":"Kelvora"}');
    db.close();
  });
});
