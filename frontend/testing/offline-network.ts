// Tests never reach the internet: a request to anything but this machine fails as an offline
// device's would, so code that reports to the cloud in the background stays on loopback.
const LOOPBACK_HOSTS = new Set(["127.0.0.1", "localhost", "[::1]"]);
const realFetch = globalThis.fetch;

globalThis.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
  const url = new URL(input instanceof Request ? input.url : String(input), "http://localhost");
  if (!LOOPBACK_HOSTS.has(url.hostname)) return Promise.reject(new TypeError("Failed to fetch"));
  return realFetch(input, init);
};
