import { describe, expect, it } from "vitest";
import { computeCachePrunePlan, RETAINED_RECORD_PATH } from "./cache-rules";

describe("computeCachePrunePlan", () => {
  it("keeps the previous build's scripts and styles for one deployment and drops everything else", () => {
    const cached = [
      "/",
      "/pos",
      "/_next/static/chunks/new.js",
      "/_next/static/chunks/old.js",
      "/_next/static/css/old.css",
      "/_next/static/chunks/older.js",
      "/old-page.html",
      "/_next/static/media/old.woff2",
      "/_next/static/chunks/old.js.map",
      RETAINED_RECORD_PATH,
    ];
    const current = ["/", "/pos", "/_next/static/chunks/new.js"];
    expect(computeCachePrunePlan(cached, current, ["/_next/static/chunks/older.js"])).toEqual({
      retained: ["/_next/static/chunks/old.js", "/_next/static/css/old.css"],
      deleted: ["/_next/static/chunks/older.js", "/old-page.html", "/_next/static/media/old.woff2", "/_next/static/chunks/old.js.map"],
    });
  });

  it("never retains a file of the current build, even one retained before", () => {
    expect(computeCachePrunePlan(["/_next/static/chunks/a.js"], ["/_next/static/chunks/a.js"], ["/_next/static/chunks/a.js"])).toEqual({
      retained: [],
      deleted: [],
    });
  });
});
