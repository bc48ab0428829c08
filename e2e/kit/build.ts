// Builds the test-only kit page into a temporary folder: the kit's components mounted by
// main.tsx, bundled with esbuild, and the application's style sheet run through Tailwind with
// the fonts copied beside it. Nothing here is part of the product export.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { build } from "esbuild";
import { buildStyleSheet } from "../lib/test-page";

const KIT_DIR = import.meta.dirname;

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
    buildStyleSheet(path.join(KIT_DIR, "kit.css"), path.join(outDir, "kit.css")),
  ]);
  writeFileSync(path.join(outDir, "index.html"), PAGE);
  return outDir;
}
