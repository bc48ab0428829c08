/**
 * The cloud stand-in's HTTP server: every endpoint of the route table under /api/v1, the fault
 * switches in front of them, a request log, and the control routes under /__devcloud that let a
 * test in another process use the test API. It listens on 127.0.0.1 only, drops peers that are
 * not on this machine, and answers CORS only for loopback pages and the app's own scheme.
 */
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { findCaller, requireCaller } from "./auth";
import { Clock } from "./clock";
import { openCloudDatabase, type CloudDatabase } from "./database";
import { FaultSwitches, reshapeRows, type FaultSpec } from "./faults";
import { ROUTES } from "./routes";
import { HttpError, Router, type RouteContext } from "./routing";
import { TestApi } from "./test-api";

export const API_PREFIX = "/api/v1";
const CONTROL_PREFIX = "/__devcloud/";
const MAX_BODY_BYTES = 5 * 1024 * 1024;
const MAX_LOGGED_REQUESTS = 2_000;
const APP_ORIGIN = "kelvora://localhost";
const ALLOWED_HEADERS = [
  "Content-Type",
  "Accept",
  "Authorization",
  "X-Store-Id",
  "X-Device-Id",
  "X-Device-Label",
  "X-App-Version",
  "X-Build-Sha",
  "X-Acting-User-Id",
  "X-Sync-Run-Id",
].join(", ");

export interface LoggedRequest {
  at: string;
  method: string;
  path: string;
  query: string;
  /** Header names lower-cased, as they arrived (the bearer token included: this log is memory only). */
  headers: Record<string, string>;
  body: unknown;
  status: number | "dropped";
  deviceId: string | null;
}

export interface DevCloudOptions {
  /** 0 (the default) picks a free port. */
  port?: number;
  /** Only 127.0.0.1 is accepted; anything else is refused. */
  host?: string;
  /** The SQLite file, or ":memory:" (the default) for a fresh stand-in. */
  dataFile?: string;
}

function isLoopbackAddress(address: string | undefined): boolean {
  if (!address) return false;
  const v4 = address.startsWith("::ffff:") ? address.slice(7) : address;
  return v4 === "::1" || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(v4);
}

/** Loopback pages (localhost, 127.0.0.0/8, [::1]) on any port, and the app's scheme. */
export function isAllowedOrigin(origin: string): boolean {
  if (origin === APP_ORIGIN) return true;
  try {
    const url = new URL(origin);
    if (url.protocol !== "http:" && url.protocol !== "https:") return false;
    return url.hostname === "localhost" || url.hostname === "[::1]" || isLoopbackAddress(url.hostname);
  } catch {
    return false;
  }
}

function readBody(request: IncomingMessage): Promise<string> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    request.on("data", (chunk: Buffer) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new HttpError(413, { message: "The request is too large." }));
        request.destroy();
        return;
      }
      chunks.push(chunk);
    });
    request.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    request.on("error", reject);
  });
}

function parseBody(text: string): Record<string, unknown> {
  if (text.trim() === "") return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    throw new HttpError(400, { message: "Malformed JSON body." });
  }
  // A non-object body (a list, a number) is kept under `_` for endpoints that take one.
  return parsed !== null && typeof parsed === "object" && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : { _: parsed };
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function headerText(value: string | string[] | undefined): string | null {
  if (Array.isArray(value)) return value[0] ?? null;
  return value && value !== "" ? value : null;
}

export class DevCloud {
  readonly db: CloudDatabase;
  readonly clock = new Clock();
  readonly faults = new FaultSwitches();
  readonly test: TestApi;
  private readonly router = new Router(ROUTES);
  private readonly log: LoggedRequest[] = [];
  private readonly sockets = new Set<Socket>();
  private server: Server | null = null;
  private port = 0;

  constructor(dataFile = ":memory:") {
    this.db = openCloudDatabase(dataFile);
    this.test = new TestApi(this.db, this.clock, this.faults, this.log);
  }

  /** The origin it answers on, such as http://127.0.0.1:41234. */
  get url(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  /** The API base URL a client uses. */
  get apiUrl(): string {
    return `${this.url}${API_PREFIX}`;
  }

  async listen(port = 0, host = "127.0.0.1"): Promise<void> {
    if (host !== "127.0.0.1") throw new Error(`The cloud stand-in listens only on 127.0.0.1, not on ${host}`);
    const server = createServer((request, response) => void this.handle(request, response));
    server.on("connection", (socket) => {
      if (!isLoopbackAddress(socket.remoteAddress) || this.faults.refusesAllConnections()) {
        socket.destroy();
        return;
      }
      this.sockets.add(socket);
      socket.on("close", () => this.sockets.delete(socket));
    });
    await new Promise<void>((resolve, reject) => {
      server.once("error", reject);
      server.listen(port, host, () => resolve());
    });
    this.server = server;
    this.port = (server.address() as AddressInfo).port;
  }

  async close(): Promise<void> {
    this.faults.clear();
    const server = this.server;
    this.server = null;
    if (server) {
      for (const socket of this.sockets) socket.destroy();
      await new Promise<void>((resolve) => server.close(() => resolve()));
    }
    this.db.close();
  }

  private answerCors(request: IncomingMessage, response: ServerResponse): void {
    const origin = headerText(request.headers.origin);
    if (!origin || !isAllowedOrigin(origin)) return;
    response.setHeader("Access-Control-Allow-Origin", origin);
    response.setHeader("Vary", "Origin");
    response.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    response.setHeader("Access-Control-Allow-Headers", ALLOWED_HEADERS);
    response.setHeader("Access-Control-Max-Age", "600");
  }

  private send(response: ServerResponse, status: number, body: unknown, contentType = "application/json"): void {
    const text = typeof body === "string" && contentType !== "application/json" ? body : JSON.stringify(body);
    response.writeHead(status, { "Content-Type": contentType, "Cache-Control": "no-store" });
    response.end(text);
  }

  private async handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    if (!isLoopbackAddress(request.socket.remoteAddress)) {
      request.socket.destroy();
      return;
    }
    this.answerCors(request, response);
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    const method = (request.method ?? "GET").toUpperCase();
    if (method === "OPTIONS") {
      response.writeHead(204).end();
      return;
    }
    try {
      if (url.pathname.startsWith(CONTROL_PREFIX)) {
        if (method !== "POST") throw new HttpError(405, { message: "Control calls are POST." });
        const args = parseBody(await readBody(request));
        this.send(response, 200, { result: this.test.control(url.pathname.slice(CONTROL_PREFIX.length), args) ?? null });
        return;
      }
      if (!url.pathname.startsWith(`${API_PREFIX}/`)) throw new HttpError(404, { message: "Not found." });
      await this.handleApi(request, response, method, url);
    } catch (error) {
      if (response.headersSent || response.destroyed) return;
      if (error instanceof HttpError) this.send(response, error.status, error.body);
      else {
        console.error("[devcloud] request failed:", error);
        this.send(response, 500, { message: "Server Error" });
      }
    }
  }

  private async handleApi(request: IncomingMessage, response: ServerResponse, method: string, url: URL): Promise<void> {
    const path = url.pathname.slice(API_PREFIX.length);
    const deviceId = headerText(request.headers["x-device-id"]);
    const headers = Object.fromEntries(Object.entries(request.headers).map(([name, value]) => [name, headerText(value) ?? ""]));
    const entry: LoggedRequest = { at: this.clock.iso(), method, path, query: url.search, headers, body: null, status: 0, deviceId };
    this.log.push(entry);
    if (this.log.length > MAX_LOGGED_REQUESTS) this.log.splice(0, this.log.length - MAX_LOGGED_REQUESTS);

    try {
      await this.answerApi(request, response, method, url, path, entry);
    } catch (error) {
      if (entry.status === 0) entry.status = error instanceof HttpError ? error.status : 500;
      throw error;
    }
  }

  private async answerApi(request: IncomingMessage, response: ServerResponse, method: string, url: URL, path: string, entry: LoggedRequest): Promise<void> {
    const { deviceId } = entry;
    const drop = () => {
      entry.status = "dropped";
      request.socket.destroy();
    };
    const fault: FaultSpec | null = this.faults.take({ method, path, deviceId });
    if (fault?.kind === "refuse" || fault?.kind === "cut" || fault?.kind === "drop-before") return drop();

    const text = await readBody(request);
    const body = parseBody(text);
    entry.body = body;
    if (fault?.kind === "delay") await wait(fault.ms);
    if (fault?.kind === "hold") await this.faults.hold({ method, path, deviceId });
    if (fault?.kind === "status") {
      entry.status = fault.status;
      return this.send(response, fault.status, fault.body ?? {});
    }
    if (fault?.kind === "non-json") {
      entry.status = 200;
      return this.send(response, 200, fault.body ?? "<!doctype html><html><body><h1>Welcome to the network</h1></body></html>", fault.contentType ?? "text/html");
    }

    const found = this.router.match(method, path);
    if (found === "not-found") throw new HttpError(404, { message: "Not found." });
    if (found === "method-mismatch") throw new HttpError(405, { message: "Method not allowed." });
    const { route, params } = found;
    const run = () =>
      this.db.transaction(() => {
        const caller = findCaller(this.db, this.clock, headerText(request.headers.authorization) ?? undefined);
        if (route.auth) requireCaller(caller);
        const ctx: RouteContext = {
          db: this.db,
          clock: this.clock,
          params,
          query: url.searchParams,
          body,
          headers: request.headers,
          ip: request.socket.remoteAddress ?? "",
          get caller() {
            return requireCaller(caller);
          },
          optionalCaller: caller,
        };
        return route.handler(ctx);
      })();

    let answer = run();
    if (fault?.kind === "apply-twice") answer = run();
    if (fault?.kind === "drop-after") return drop();
    if (fault?.kind === "delay-after") await wait(fault.ms);
    if (fault?.kind === "repeat-rows" || fault?.kind === "shuffle-rows") answer = reshapeRows(answer, fault);
    entry.status = 200;
    this.send(response, 200, answer ?? {});
  }
}

/** Starts a stand-in: fresh and in memory on a free port unless told otherwise. */
export async function startDevCloud(options: DevCloudOptions = {}): Promise<DevCloud> {
  if (options.host !== undefined && options.host !== "127.0.0.1") {
    throw new Error(`The cloud stand-in listens only on 127.0.0.1, not on ${options.host}`);
  }
  const cloud = new DevCloud(options.dataFile);
  try {
    await cloud.listen(options.port ?? 0);
  } catch (error) {
    cloud.db.close();
    throw error;
  }
  return cloud;
}
