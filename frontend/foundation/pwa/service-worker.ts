// The browser build's service worker (bundled into /sw.js by the export step, which writes the
// cache name into it). It keeps every file of the build in one cache, answers pages from the
// network and else from that cache, and every other file from the cache while refreshing it.
import {
  computeCachePrunePlan,
  isRetainable,
  MANIFEST_FETCH_TIMEOUT_MS,
  mustNotBeHtml,
  NAVIGATE_NETWORK_TIMEOUT_MS,
  PRECACHE_MANIFEST_PATH,
  RETAINED_RECORD_PATH,
} from "./cache-rules";

declare const __KELVORA_CACHE_NAME__: string;
const CACHE_NAME = __KELVORA_CACHE_NAME__;

// The few parts of the worker scope used here (the front end's type library is the page's).
interface ExtendableEvent extends Event {
  waitUntil(work: Promise<unknown>): void;
}
interface FetchEvent extends ExtendableEvent {
  readonly request: Request;
  respondWith(answer: Response | Promise<Response>): void;
}
interface WorkerScope {
  location: Location;
  skipWaiting(): Promise<void>;
  clients: { claim(): Promise<void> };
  addEventListener(type: "install" | "activate", listener: (event: ExtendableEvent) => void): void;
  addEventListener(type: "fetch", listener: (event: FetchEvent) => void): void;
}
const worker = self as unknown as WorkerScope;

async function fetchPrecacheList(): Promise<string[]> {
  const response = await fetch(PRECACHE_MANIFEST_PATH, { cache: "no-store", signal: AbortSignal.timeout(MANIFEST_FETCH_TIMEOUT_MS) });
  if (!response.ok) throw new Error(`Manifest fetch failed: ${response.status}`);
  return (await response.json()) as string[];
}

async function precache(): Promise<void> {
  const urls = await fetchPrecacheList();
  const cache = await caches.open(CACHE_NAME);
  const failures: string[] = [];
  await Promise.all(
    urls.map(async (url) => {
      try {
        const response = await fetch(url, { cache: "no-cache" });
        if (!response.ok) throw new Error(String(response.status));
        await cache.put(url, response);
      } catch (error) {
        failures.push(`${url}: ${error instanceof Error ? error.message : String(error)}`);
      }
    }),
  );
  if (failures.length > 0) console.warn(`[SW] Precache: ${failures.length}/${urls.length} URLs failed:`, failures);
  // A copy of "/" from an earlier installation does not count: this build's shell must be there.
  if (!urls.includes("/") || failures.some((failure) => failure.startsWith("/: "))) {
    throw new Error('Precache: "/" (the offline shell fallback) failed to cache');
  }
}

worker.addEventListener("install", (event) => {
  event.waitUntil(
    precache().then(
      () => worker.skipWaiting(),
      (error: unknown) => {
        console.error("[SW] Precache failed, install not activated:", error);
        throw error;
      },
    ),
  );
});

const pathOf = (request: Request | string) => new URL(typeof request === "string" ? request : request.url).pathname;

/**
 * Brings the previous builds' scripts and styles (and the record of those already kept once) into
 * the new cache, then drops the old caches, so that the prune below can keep them one more round.
 */
async function carryOverAndDropOldCaches(current: Cache): Promise<void> {
  for (const name of await caches.keys()) {
    if (name === CACHE_NAME) continue;
    const old = await caches.open(name);
    for (const request of await old.keys()) {
      const path = pathOf(request);
      if (!isRetainable(path) && path !== RETAINED_RECORD_PATH) continue;
      if (await current.match(request)) continue;
      const answer = await old.match(request);
      if (answer) await current.put(request, answer);
    }
    await caches.delete(name);
  }
}

async function readRetained(cache: Cache): Promise<string[]> {
  try {
    const record = await cache.match(RETAINED_RECORD_PATH);
    const list: unknown = record ? await record.json() : [];
    return Array.isArray(list) ? list.filter((item): item is string => typeof item === "string") : [];
  } catch {
    return [];
  }
}

async function prune(cache: Cache): Promise<void> {
  const urls = await fetchPrecacheList();
  const entries = await cache.keys();
  const plan = computeCachePrunePlan(entries.map(pathOf), urls, await readRetained(cache));
  const doomed = new Set(plan.deleted);
  await Promise.all(entries.filter((request) => doomed.has(pathOf(request))).map((request) => cache.delete(request)));
  await cache.put(RETAINED_RECORD_PATH, new Response(JSON.stringify(plan.retained), { headers: { "Content-Type": "application/json" } }));
}

worker.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE_NAME);
      try {
        await carryOverAndDropOldCaches(cache);
        await prune(cache);
      } catch (error) {
        console.error("[SW] Cache prune failed:", error);
      }
      await worker.clients.claim();
    })(),
  );
});

/** A page: the network first (without the HTTP cache), else this page from the cache, else the start page. */
async function answerNavigation(request: Request): Promise<Response> {
  const url = new URL(request.url);
  const path = url.pathname !== "/" ? url.pathname.replace(/\/+$/, "") : "/";
  const key = `${url.origin}${path}`;
  const cache = await caches.open(CACHE_NAME);
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), NAVIGATE_NETWORK_TIMEOUT_MS);
  try {
    const response = await fetch(request, { cache: "no-store", signal: abort.signal });
    // A redirect goes to the browser as it came (the server drops a trailing "/" this way).
    if (response.type === "opaqueredirect" || (response.status >= 300 && response.status < 400)) return response;
    if ((response.headers.get("Content-Type") ?? "").includes("text/html")) {
      // Only a good page replaces the cached copy; an error page still reaches the user.
      if (response.ok) await cache.put(key, response.clone());
      return response;
    }
  } catch {
    // Offline, or no headers in time: fall back to the cache.
  } finally {
    clearTimeout(timer);
  }
  const cached = (await cache.match(key)) ?? (await cache.match(`${url.origin}/`));
  return cached ?? Response.error();
}

function isStorable(path: string, response: Response): boolean {
  return response.ok && !(mustNotBeHtml(path) && (response.headers.get("Content-Type") ?? "").includes("text/html"));
}

/** Any other file: the cached copy at once, refreshed from the network behind it. */
function answerFromCache(event: FetchEvent): Promise<Response> {
  const { request } = event;
  const url = new URL(request.url);
  // Page payloads are fetched with a changing query that does not change what they hold.
  const key: Request | string = url.pathname.endsWith(".txt") ? `${url.origin}${url.pathname}` : request;
  return (async () => {
    const cache = await caches.open(CACHE_NAME);
    const cached = await cache.match(key);
    const refresh = fetch(request).then(async (response) => {
      if (isStorable(url.pathname, response)) await cache.put(key, response.clone());
      return response;
    });
    if (cached) {
      event.waitUntil(refresh.catch(() => undefined));
      return cached;
    }
    return refresh.catch(() => Response.error());
  })();
}

worker.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method !== "GET" || new URL(request.url).origin !== worker.location.origin) return;
  event.respondWith(request.mode === "navigate" ? answerNavigation(request) : answerFromCache(event));
});
