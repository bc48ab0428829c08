// The shape of one endpoint of the stand-in and the context its handler gets. Handlers are
// synchronous: each runs inside one SQLite transaction, so a refusal thrown half-way changes nothing.
import type { IncomingHttpHeaders } from "node:http";
import type { Clock } from "./clock";
import type { CloudDatabase } from "./database";

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

/** A refusal: the status and the JSON body the client gets. */
export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: Record<string, unknown>,
  ) {
    super(typeof body.message === "string" ? body.message : `HTTP ${status}`);
  }
}

export const refuse = (status: number, message: string, extra: Record<string, unknown> = {}) =>
  new HttpError(status, { message, ...extra });

export const UNAUTHENTICATED = () => refuse(401, "Unauthenticated.");

export interface UserRow {
  id: string;
  account_id: string;
  email: string;
  username: string | null;
  password_hash: string;
  first_name: string | null;
  last_name: string | null;
  phone: string | null;
  role: string;
  store_id: string | null;
  deletion_requested_at: string | null;
  deletion_reason: string | null;
  created_at: string;
  updated_at: string;
}

/** Who a valid bearer token belongs to. */
export interface Caller {
  user: UserRow;
  sessionId: string;
  tokenHash: string;
}

export interface RouteContext {
  db: CloudDatabase;
  clock: Clock;
  /** Path parameters named in the route (`:id`). */
  params: Record<string, string>;
  query: URLSearchParams;
  /** The parsed JSON body, or {} without one. */
  body: Record<string, unknown>;
  headers: IncomingHttpHeaders;
  ip: string;
  /** The caller of a route with `auth: true`; reading it elsewhere throws. */
  caller: Caller;
  /** The caller when a valid token came with a route that does not need one, else null. */
  optionalCaller: Caller | null;
}

export interface Route {
  method: Method;
  /** Below `/api/v1`, with `:name` for a path parameter. */
  path: string;
  /** True when a valid bearer token is required (401 "Unauthenticated." otherwise). */
  auth: boolean;
  handler: (ctx: RouteContext) => unknown;
}

interface CompiledRoute extends Route {
  pattern: RegExp;
  names: string[];
}

export class Router {
  private readonly compiled: CompiledRoute[];

  constructor(routes: readonly Route[]) {
    this.compiled = routes.map((route) => {
      const names: string[] = [];
      const source = route.path.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/:([a-zA-Z_]+)/g, (_, name: string) => {
        names.push(name);
        return "([^/]+)";
      });
      return { ...route, pattern: new RegExp(`^${source}$`), names };
    });
  }

  /** The route and its parameters; `methodMismatch` when only another method has the path. */
  match(method: string, path: string): { route: Route; params: Record<string, string> } | "not-found" | "method-mismatch" {
    let pathKnown = false;
    for (const route of this.compiled) {
      const found = route.pattern.exec(path);
      if (!found) continue;
      pathKnown = true;
      if (route.method !== method) continue;
      const params: Record<string, string> = {};
      route.names.forEach((name, index) => (params[name] = decodeURIComponent(found[index + 1])));
      return { route, params };
    }
    return pathKnown ? "method-mismatch" : "not-found";
  }
}

/** Reads a text field of the body: trimmed, or null when missing or empty. */
export function textField(body: Record<string, unknown>, name: string): string | null {
  const value = body[name];
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  return trimmed === "" ? null : trimmed;
}
