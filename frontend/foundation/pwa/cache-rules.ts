// What the browser build's service worker keeps and how it names things. Shared by the worker, the
// step that writes the build's files and the tests, so all three agree.

/** The cache entry that lists the previous build's files kept for one more deployment. */
export const RETAINED_RECORD_PATH = "/__sw_retained_chunks.json";

export const PRECACHE_MANIFEST_PATH = "/precache-manifest.json";
export const MANIFEST_FETCH_TIMEOUT_MS = 4000;
/** Time until a navigation's answer headers arrive; the body may stream on afterwards. */
export const NAVIGATE_NETWORK_TIMEOUT_MS = 10_000;

/** Content-hashed scripts and styles of the build: a page of the previous build may still load them. */
export function isRetainable(path: string): boolean {
  return path.startsWith("/_next/static/") && (path.endsWith(".js") || path.endsWith(".css"));
}

const NEVER_HTML = /\.(js|mjs|css|wasm|json|txt|webmanifest|png|jpe?g|svg|webp|ico|woff2?)$/i;

/** Files that are never answered with a page: an HTML answer for one is a portal's or a server's error page. */
export function mustNotBeHtml(path: string): boolean {
  return NEVER_HTML.test(path);
}

export interface CachePrunePlan {
  deleted: string[];
  retained: string[];
}

/**
 * Which cached files leave the cache once a new build is in it: a file of neither the current build
 * nor the record is kept (retained) when it is a retainable script or style that was not retained
 * already, and deleted otherwise. So a file lives one deployment past its build, and no longer.
 */
export function computeCachePrunePlan(
  cachedPaths: readonly string[],
  currentUrls: readonly string[],
  previouslyRetained: readonly string[],
): CachePrunePlan {
  const current = new Set(currentUrls);
  const wasRetained = new Set(previouslyRetained);
  const plan: CachePrunePlan = { deleted: [], retained: [] };
  for (const path of cachedPaths) {
    if (path === RETAINED_RECORD_PATH || current.has(path)) continue;
    if (isRetainable(path) && !wasRetained.has(path)) plan.retained.push(path);
    else plan.deleted.push(path);
  }
  return plan;
}
