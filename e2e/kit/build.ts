// Builds the test-only kit page into a temporary folder: the kit's components mounted by
// main.tsx, bundled with esbuild, and the application's style sheet run through Tailwind with
// the fonts copied beside it. Nothing here is part of the product export.
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { build } from "esbuild";
import postcss from "postcss";
import tailwind from "@tailwindcss/postcss";

const KIT_DIR = import.meta.dirname;
const REPO_ROOT = path.resolve(KIT_DIR, "../..");

const PAGE = `<!doctype html>
<html lang="en" class="light">
  <head>
    <meta charset="utf-8" />
    <meta name="viewport" content="width=device-width, initial-scale=1" />
    <title>Kit</title>
    <link rel="stylesheet" href="/kit.css" />
  </head>
  <body>
    <div id="root"></div>
    <script src="/kit.js"></script>
  </body>
</html>
`;

/** Returns the folder that holds index.html, kit.js, kit.css and the font files. */
export async function buildKitPage(): Promise<string> {
  const outDir = mkdtempSync(path.join(tmpdir(), "kelvora-kit-"));
  const cssSource = path.join(KIT_DIR, "kit.css");
  const tailwindOutput = await postcss([tailwind({ base: REPO_ROOT })]).process(readFileSync(cssSource, "utf8"), {
    from: cssSource,
    to: path.join(outDir, "kit.css"),
  });
  await Promise.all([
    build({
      entryPoints: [path.join(KIT_DIR, "main.tsx")],
      outfile: path.join(outDir, "kit.js"),
      bundle: true,
      format: "iife",
      jsx: "automatic",
      target: "es2022",
      minify: false,
      define: { "process.env.NODE_ENV": '"development"' },
      logLevel: "error",
    }),
    build({
      stdin: { contents: tailwindOutput.css, resolveDir: KIT_DIR, loader: "css", sourcefile: "kit.css" },
      outfile: path.join(outDir, "kit.css"),
      bundle: true,
      loader: { ".woff2": "file", ".woff": "file" },
      assetNames: "fonts/[name]-[hash]",
      logLevel: "error",
    }),
  ]);
  writeFileSync(path.join(outDir, "index.html"), PAGE);
  return outDir;
}
