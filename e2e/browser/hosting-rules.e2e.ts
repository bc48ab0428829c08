// The export's .htaccess under Debian's Apache on loopback, asked with curl.
import { spawn, execFileSync, type ChildProcess } from "node:child_process";
import { chmod, cp, mkdtemp, readFile, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { EXPORT_DIR } from "../lib/static-server";
import { freePort } from "../lib/webdriver";

const MODULES = "/usr/lib/apache2/modules";

let apache: ChildProcess | undefined;
let site = "";
let base = "";

beforeAll(async () => {
  const work = await mkdtemp(path.join(tmpdir(), "kelvora-apache-"));
  site = path.join(work, "site");
  await cp(EXPORT_DIR, site, { recursive: true });
  // Apache drops root for an unprivileged user, who must be able to read the site.
  await chmod(work, 0o755);
  const port = await freePort();
  const config = path.join(work, "httpd.conf");
  await writeFile(
    config,
    [
      `ServerRoot ${work}`,
      `Listen 127.0.0.1:${port}`,
      "ServerName 127.0.0.1",
      `PidFile ${work}/httpd.pid`,
      `ErrorLog ${work}/error.log`,
      "User nobody",
      "Group nogroup",
      ...["mpm_event", "authz_core", "dir", "mime", "rewrite", "headers"].map(
        (name) => `LoadModule ${name}_module ${MODULES}/mod_${name}.so`,
      ),
      "TypesConfig /etc/mime.types",
      "DirectoryIndex index.html",
      `DocumentRoot ${site}`,
      `<Directory ${site}>`,
      "  AllowOverride All",
      "  Require all granted",
      "</Directory>",
      "",
    ].join("\n"),
  );
  apache = spawn("/usr/sbin/apache2", ["-f", config, "-DFOREGROUND"], { stdio: ["ignore", "ignore", "pipe"] });
  let errors = "";
  apache.stderr?.on("data", (chunk) => (errors += chunk));
  base = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + 15_000;
  for (;;) {
    try {
      await fetch(`${base}/index.html`);
      return;
    } catch {
      if (apache.exitCode !== null || Date.now() > deadline) {
        const log = await readFile(`${work}/error.log`, "utf8").catch(() => "");
        throw new Error(`apache did not start: ${errors}${log}`);
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
});

afterAll(() => {
  apache?.kill("SIGTERM");
});

interface Answer {
  status: number;
  headers: Record<string, string>;
  body: string;
}

/** One request with curl, no redirects followed: status, headers (lower-case names) and body. */
function curl(route: string): Answer {
  const out = execFileSync("curl", ["--silent", "--show-error", "--include", "--max-time", "10", `${base}${route}`], { encoding: "utf8" });
  const split = out.indexOf("\r\n\r\n");
  const [statusLine, ...headerLines] = out.slice(0, split).split("\r\n");
  const headers = Object.fromEntries(
    headerLines.map((line) => [line.slice(0, line.indexOf(":")).toLowerCase(), line.slice(line.indexOf(":") + 1).trim()]),
  );
  return { status: Number(statusLine.split(" ")[1]), headers, body: out.slice(split + 4) };
}

const page = (file: string) => readFile(path.join(site, file), "utf8");
const NO_CACHE = "no-cache, no-store, must-revalidate";

it("serves pages by the export's hosting rules", async () => {
  for (const [route, file] of [
    ["/index.html", "index.html"],
    ["/", "index.html"],
    // A page beside the folder of its sub-pages, and one of those sub-pages.
    ["/settings", "settings.html"],
    ["/settings/staff", "settings/staff.html"],
    ["/no/such/screen", "index.html"],
  ]) {
    const answer = curl(route);
    expect([answer.status, answer.headers["cache-control"]], route).toEqual([200, NO_CACHE]);
    expect(answer.body, route).toBe(await page(file));
  }
});

it("drops a trailing slash with a permanent redirect", () => {
  const answer = curl("/settings/");
  expect(answer.status).toBe(301);
  expect(new URL(answer.headers.location, base).pathname).toBe("/settings");
});

it("leaves the build's hashed files to the usual caching", async () => {
  const workerScripts = JSON.parse(await page("precache-manifest.json")).filter((url: string) => url.startsWith("/_next/static/") && url.endsWith(".js"));
  const answer = curl(workerScripts[0]);
  expect(answer.status).toBe(200);
  expect(answer.headers["cache-control"]).toBeUndefined();
  expect(answer.headers["content-type"]).toContain("javascript");
});
