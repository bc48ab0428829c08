// Serves the static export (frontend/out) on loopback the way the browser build is hosted:
// the exact path, else path + ".html", else path + "/index.html", else the start page.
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

async function resolveFile(root: string, urlPath: string): Promise<string> {
  let decoded: string;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    decoded = urlPath;
  }
  const relative = path.posix.normalize(decoded).replace(/^\/+/, "").replace(/\/+$/, "");
  const base = path.join(root, relative);
  // normalize() already removed "..", but a request must never leave the export directory.
  if (base !== root && !base.startsWith(root + path.sep)) return path.join(root, "index.html");
  for (const candidate of [base, `${base}.html`, path.join(base, "index.html")]) {
    if (relative !== "" && (await isFile(candidate))) return candidate;
  }
  return path.join(root, "index.html");
}

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

export async function startStaticServer(options: { root?: string; port?: number } = {}): Promise<StaticServer> {
  const root = options.root ?? EXPORT_DIR;
  const server: Server = createServer(async (req, res) => {
    const urlPath = new URL(req.url ?? "/", "http://localhost").pathname;
    const file = await resolveFile(root, urlPath);
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": CONTENT_TYPES[path.extname(file)] ?? "application/octet-stream" });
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
