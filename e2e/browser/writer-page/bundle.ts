// Bundles the writer page into a scratch folder with the browser engine's WebAssembly beside it;
// it never enters the product build.
import { copyFile, mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { build } from "esbuild";

const REPO_ROOT = path.resolve(import.meta.dirname, "../../..");

export async function bundleWriterPage(): Promise<string> {
  const dir = await mkdtemp(path.join(tmpdir(), "kelvora-writer-page-"));
  await build({
    entryPoints: [path.join(import.meta.dirname, "writer-page.ts")],
    bundle: true,
    format: "esm",
    platform: "browser",
    outfile: path.join(dir, "writer-page.js"),
    // The build settings fall back to their defaults, as in a build without overrides.
    define: { "process.env.NODE_ENV": '"production"', "process.env": "{}" },
    logLevel: "error",
  });
  for (const wasm of ["sql-wasm.wasm", "sql-wasm-browser.wasm"]) {
    await copyFile(path.join(REPO_ROOT, "node_modules/sql.js/dist", wasm), path.join(dir, wasm));
  }
  await writeFile(
    path.join(dir, "index.html"),
    '<!doctype html><html><head><meta charset="utf-8"><title>writer</title></head>' +
      '<body><script type="module" src="/writer-page.js"></script></body></html>',
  );
  return dir;
}
