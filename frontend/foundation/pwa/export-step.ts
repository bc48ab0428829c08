// The step after the static export that makes it a browser build: the service worker with its
// cache name, the list of files it precaches, the version stamp and the web server's rules. It runs
// on any export folder (Node, at build time):
//   npx tsx frontend/foundation/pwa/export-step.ts [export folder]
import { createHash } from "node:crypto";
import { readdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { build } from "esbuild";
import { sourceRevision } from "../build/source-revision";
import { PRECACHE_MANIFEST_PATH } from "./cache-rules";

const WORKER_FILE = "sw.js";
const VERSION_FILE = "version.json";
const HOSTING_RULES_FILE = ".htaccess";
/** Written here, so not part of what the fingerprint describes. */
const GENERATED = new Set([WORKER_FILE, PRECACHE_MANIFEST_PATH.slice(1), VERSION_FILE]);

/** Every file of the export as a path relative to it ("/"-separated); dot files are the build's own. */
async function exportFiles(root: string): Promise<string[]> {
  const entries = await readdir(root, { recursive: true, withFileTypes: true });
  return entries
    .filter((entry) => entry.isFile())
    .map((entry) => path.relative(root, path.join(entry.parentPath, entry.name)).split(path.sep).join("/"))
    .filter((file) => !file.split("/").some((part) => part.startsWith(".")))
    .sort();
}

/** The address of every page without ".html" ("/" for the start page). */
function pageRoutes(files: readonly string[]): string[] {
  return files
    .filter((file) => file.endsWith(".html"))
    .map((file) => (file === "index.html" ? "/" : `/${file.slice(0, -".html".length)}`));
}

/** 12 hexadecimal digits that change whenever a file of the build or its name, or the worker, changes. */
async function buildFingerprint(root: string, files: readonly string[], worker: string): Promise<string> {
  const hash = createHash("sha256").update(`${worker}\n`);
  for (const file of files) {
    if (GENERATED.has(file)) continue;
    const content = createHash("sha256").update(await readFile(path.join(root, file))).digest("hex");
    hash.update(`${file}\0${content}\n`);
  }
  return hash.digest("hex").slice(0, 12);
}

/** Stands for the cache name in the bundled worker until the fingerprint is known. */
const CACHE_NAME_PLACEHOLDER = "kelvora-@@cache-name@@";

async function bundleWorker(): Promise<string> {
  const result = await build({
    entryPoints: [path.join(import.meta.dirname, "service-worker.ts")],
    bundle: true,
    format: "iife",
    platform: "browser",
    target: "es2022",
    minify: true,
    write: false,
    define: { __KELVORA_CACHE_NAME__: JSON.stringify(CACHE_NAME_PLACEHOLDER) },
    logLevel: "error",
  });
  return result.outputFiles[0].text;
}

const HOSTING_RULES = `# How Apache (with mod_rewrite and mod_headers) serves the browser build. Written by the export step.
# Folders must not gain a trailing "/": the rules below take it away.
DirectorySlash Off
RewriteEngine On
RewriteBase /

# The start page as it is.
RewriteRule ^index\\.html$ - [L]

# A trailing "/" (other than the root) is dropped with a permanent redirect.
RewriteCond %{REQUEST_URI} ^(.+)/$
RewriteRule ^ %1 [R=301,L]

# A page shares its name with the folder of its sub-pages (settings.html beside settings/).
RewriteCond %{REQUEST_FILENAME} !-f
RewriteCond %{REQUEST_FILENAME}.html -f
RewriteRule ^ %{REQUEST_URI}.html [L]

# Whatever is neither a file, a folder nor a link is the start page's.
RewriteCond %{REQUEST_FILENAME} !-f
RewriteCond %{REQUEST_FILENAME} !-d
RewriteCond %{REQUEST_FILENAME} !-l
RewriteRule ^ index.html [L]

# Pages are always asked for afresh; the hashed build files keep the usual caching.
<FilesMatch "\\.html$">
  Header set Cache-Control "no-cache, no-store, must-revalidate"
</FilesMatch>
`;

export interface BrowserBuildFiles {
  cacheName: string;
  precacheUrls: string[];
}

/** Writes the worker, the precache list, the version stamp and the hosting rules into `root`. */
export async function writeBrowserBuildFiles(root: string, builtAt = new Date()): Promise<BrowserBuildFiles> {
  const files = (await exportFiles(root)).filter((file) => file !== PRECACHE_MANIFEST_PATH.slice(1) && file !== VERSION_FILE);
  const worker = await bundleWorker();
  const cacheName = `kelvora-${await buildFingerprint(root, files, worker)}`;
  await writeFile(path.join(root, WORKER_FILE), worker.replaceAll(CACHE_NAME_PLACEHOLDER, cacheName));

  const withWorker = files.includes(WORKER_FILE) ? files : [...files, WORKER_FILE];
  const precacheUrls = [...new Set([...withWorker.map((file) => `/${file}`), ...pageRoutes(files)])].sort();
  await writeFile(path.join(root, PRECACHE_MANIFEST_PATH.slice(1)), `${JSON.stringify(precacheUrls, null, 2)}\n`);

  // The build constants as the pages have them (next.config.ts sets the same revision).
  process.env.NEXT_PUBLIC_KELVORA_BUILD_SHA ??= sourceRevision(import.meta.dirname).slice(0, 8);
  const { APP_VERSION, BUILD_SHA } = await import("../build/constants");
  const version = { app_version: APP_VERSION, build_sha: BUILD_SHA, built_at: builtAt.toISOString() };
  await writeFile(path.join(root, VERSION_FILE), `${JSON.stringify(version, null, 2)}\n`);
  await writeFile(path.join(root, HOSTING_RULES_FILE), HOSTING_RULES);
  return { cacheName, precacheUrls };
}

if (process.argv[1] === import.meta.filename) {
  const root = path.resolve(process.argv[2] ?? path.join(import.meta.dirname, "../../out"));
  const { cacheName, precacheUrls } = await writeBrowserBuildFiles(root);
  console.log(`browser build: ${precacheUrls.length} URLs precached in ${cacheName}`);
}
