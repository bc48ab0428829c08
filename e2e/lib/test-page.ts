// Test-only pages: a script of the front end bundled with esbuild into a scratch folder with an
// index.html that loads it, and, when asked, the application's style sheet run through Tailwind.
// They never enter the product build.
import { copyFile, mkdtemp, readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import tailwind from "@tailwindcss/postcss";
import { build } from "esbuild";
import postcss from "postcss";

const REPO_ROOT = path.resolve(import.meta.dirname, "../..");

const SQL_WASM_DIR = path.resolve(import.meta.dirname, "../../node_modules/sql.js/dist");

export interface TestPageOptions {
  /** Names the scratch folder, the script and the page title. */
  name: string;
  /** The page's entry script (.ts or .tsx). */
  entry: string;
  /** Copies the browser SQLite engine's WebAssembly beside the page. */
  withSqlEngine?: boolean;
  /** A Tailwind style sheet (.css) for the page, built to `<name>.css` with its fonts beside it. */
  styles?: string;
}

/**
 * Runs a Tailwind style sheet (which names the sources it scans) through Tailwind and bundles it
 * with the font files it points at into `outfile`.
 */
export async function buildStyleSheet(source: string, outfile: string): Promise<void> {
  const compiled = await postcss([tailwind({ base: REPO_ROOT })]).process(await readFile(source, "utf8"), { from: source, to: outfile });
  await build({
    stdin: { contents: compiled.css, resolveDir: path.dirname(source), loader: "css", sourcefile: path.basename(source) },
    outfile,
    bundle: true,
    loader: { ".woff2": "file", ".woff": "file" },
    assetNames: "fonts/[name]-[hash]",
    logLevel: "error",
  });
}

/** Bundles the page and answers the folder to serve. */
export async function bundleTestPage({ name, entry, withSqlEngine = false, styles }: TestPageOptions): Promise<string> {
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
  if (styles) await buildStyleSheet(styles, path.join(dir, `${name}.css`));
  const styleLink = styles ? `<link rel="stylesheet" href="/${name}.css">` : "";
  await writeFile(
    path.join(dir, "index.html"),
    `<!doctype html><html lang="en" class="light"><head><meta charset="utf-8"><title>${name}</title>${styleLink}</head>` +
      `<body><div id="root"></div><script type="module" src="/${name}.js"></script></body></html>`,
  );
  return dir;
}

/**
 * Bundles a script of the front end into one self-contained text to run inside an existing page
 * (the desktop tests' harnesses, injected through WebDriver).
 */
export async function bundlePageScript(entry: string): Promise<string> {
  const result = await build({
    entryPoints: [entry],
    bundle: true,
    format: "iife",
    platform: "browser",
    write: false,
    // The build settings fall back to their defaults, as in a build without overrides.
    define: { "process.env.NODE_ENV": '"production"', "process.env": "{}" },
    logLevel: "error",
  });
  return result.outputFiles[0].text;
}
