// Serves the static export (frontend/out) on loopback by the browser build's hosting rules (the
// export's .htaccess): a trailing "/" is redirected away (301); then the exact file, else path +
// ".html", else the start page; pages go out with "Cache-Control: no-cache, no-store, must-revalidate".
import { createServer, type Server } from "node:http";
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import type { AddressInfo } from "node:net";

export const EXPORT_DIR = path.resolve(import.meta.dirname, "../../frontend/out");

const CONTENT_TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".txt": "text/plain; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/vnd.microsoft.icon",
  ".woff2": "font/woff2",
  ".wasm": "application/wasm",
};

async function isFile(file: string): Promise<boolean> {
  try {
    return (await stat(file)).isFile();
  } catch {
    return false;
  }
}

type Resolved = { redirect: string } | { file: string };

async function resolve(root: string, url: URL): Promise<Resolved> {
  if (url.pathname.length > 1 && url.pathname.endsWith("/")) {
    return { redirect: `${url.pathname.replace(/\/+$/, "") || "/"}${url.search}` };
  }
  let decoded: string;
  try {
    decoded = decodeURIComponent(url.pathname);
  } catch {
    decoded = url.pathname;
  }
  const relative = path.posix.normalize(decoded).replace(/^\/+/, "");
  const base = path.join(root, relative);
  const start = { file: path.join(root, "index.html") };
  // normalize() already removed "..", but a request must never leave the export directory.
  if (relative === "" || !base.startsWith(root + path.sep)) return start;
  for (const candidate of [base, `${base}.html`]) {
    if (await isFile(candidate)) return { file: candidate };
  }
  return start;
}

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

export async function startStaticServer(options: { root?: string; port?: number } = {}): Promise<StaticServer> {
  const root = options.root ?? EXPORT_DIR;
  const server: Server = createServer(async (req, res) => {
    const resolved = await resolve(root, new URL(req.url ?? "/", "http://localhost"));
    if ("redirect" in resolved) {
      res.writeHead(301, { Location: resolved.redirect });
      res.end();
      return;
    }
    const { file } = resolved;
    try {
      const body = await readFile(file);
      const type = path.extname(file);
      res.writeHead(200, {
        "Content-Type": CONTENT_TYPES[type] ?? "application/octet-stream",
        ...(type === ".html" ? { "Cache-Control": "no-cache, no-store, must-revalidate" } : {}),
      });
      res.end(body);
    } catch (error) {
      res.writeHead(500, { "Content-Type": "text/plain" });
      res.end(`cannot read ${path.relative(root, file)}: ${(error as Error).message}`);
    }
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port ?? 0, "127.0.0.1", resolve);
  });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
