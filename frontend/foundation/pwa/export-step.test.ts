import { mkdir, mkdtemp, readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { expect, it } from "vitest";
import { APP_VERSION } from "../build/constants";
import { writeBrowserBuildFiles } from "./export-step";

async function fixtureExport(): Promise<string> {
  const root = await mkdtemp(path.join(tmpdir(), "kelvora-export-"));
  const files: Record<string, string> = {
    "index.html": "<html>start</html>",
    "settings.html": "<html>settings</html>",
    "settings/staff.html": "<html>staff</html>",
    "settings.txt": "payload",
    "manifest.json": "{}",
    "_next/static/chunks/app-1.js": "app();",
    ".kelvora-sources.sha": "stamp",
  };
  for (const [file, content] of Object.entries(files)) {
    await mkdir(path.dirname(path.join(root, file)), { recursive: true });
    await writeFile(path.join(root, file), content);
  }
  return root;
}

it("lists every file and page route of the export, and names the cache after its content", async () => {
  const root = await fixtureExport();
  const builtAt = new Date("2026-03-01T09:30:00.000Z");
  const first = await writeBrowserBuildFiles(root, builtAt);
  const listed = JSON.parse(await readFile(path.join(root, "precache-manifest.json"), "utf8"));
  expect(listed).toEqual([
    "/",
    "/_next/static/chunks/app-1.js",
    "/index.html",
    "/manifest.json",
    "/settings",
    "/settings.html",
    "/settings.txt",
    "/settings/staff",
    "/settings/staff.html",
    "/sw.js",
  ]);
  expect(first.cacheName).toMatch(/^kelvora-[0-9a-f]{12}$/);
  expect(await readFile(path.join(root, "sw.js"), "utf8")).toContain(first.cacheName);
  expect(JSON.parse(await readFile(path.join(root, "version.json"), "utf8"))).toMatchObject({
    app_version: APP_VERSION,
    built_at: "2026-03-01T09:30:00.000Z",
  });
  expect(await readFile(path.join(root, ".htaccess"), "utf8")).toContain("RewriteEngine On");

  // Run again on its own output: nothing changed, so neither does the name.
  expect((await writeBrowserBuildFiles(root)).cacheName).toBe(first.cacheName);
  await writeFile(path.join(root, "_next/static/chunks/app-1.js"), "app(2);");
  expect((await writeBrowserBuildFiles(root)).cacheName).not.toBe(first.cacheName);
});
