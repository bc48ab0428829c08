// Test-only pages: a script of the front end bundled with esbuild into a scratch folder with an
// index.html that loads it. They never enter the product build.
import { copyFile, mkdtemp, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { build } from "esbuild";

const SQL_WASM_DIR = path.resolve(import.meta.dirname, "../../node_modules/sql.js/dist");

export interface TestPageOptions {
  /** Names the scratch folder, the script and the page title. */
  name: string;
  /** The page's entry script (.ts or .tsx). */
  entry: string;
  /** Copies the browser SQLite engine's WebAssembly beside the page. */
  withSqlEngine?: boolean;
}

/** Bundles the page and answers the folder to serve. */
export async function bundleTestPage({ name, entry, withSqlEngine = false }: TestPageOptions): Promise<string> {
  const dir = await mkdtemp(path.join(tmpdir(), `kelvora-${name}-page-`));
  await build({
    entryPoints: [entry],
    bundle: true,
    format: "esm",
    platform: "browser",
    jsx: "automatic",
    outfile: path.join(dir, `${name}.js`),
    // The build settings fall back to their defaults, as in a build without overrides.
    define: { "process.env.NODE_ENV": '"production"', "process.env": "{}" },
    logLevel: "error",
  });
  if (withSqlEngine) {
    for (const wasm of ["sql-wasm.wasm", "sql-wasm-browser.wasm"]) {
      await copyFile(path.join(SQL_WASM_DIR, wasm), path.join(dir, wasm));
    }
  }
  await writeFile(
    path.join(dir, "index.html"),
    `<!doctype html><html><head><meta charset="utf-8"><title>${name}</title></head>` +
      `<body><div id="root"></div><script type="module" src="/${name}.js"></script></body></html>`,
  );
  return dir;
}
