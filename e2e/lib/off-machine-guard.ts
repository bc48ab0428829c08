// Tests never leave the machine: the browsers and the desktop program under test send every request
// for an address that is not on loopback through this proxy, which refuses it and keeps its address
// so the test that tried fails with a message naming it.
import { createServer, type Server } from "node:http";
import type { AddressInfo, Socket } from "node:net";

export interface OffMachineGuard {
  /** `127.0.0.1:PORT` of the refusing proxy. */
  readonly address: string;
  /** The off-machine addresses asked for since the last call, and forgets them. */
  takeAttempts(): string[];
  /** Throws naming every off-machine address asked for since the last check. */
  assertStayedOnMachine(): void;
  close(): Promise<void>;
}

export const REFUSAL_STATUS = 403;

/** The host named by a proxied request line ("GET http://host/..." or "CONNECT host:443"). */
function requestedHost(method: string, target: string): string {
  if (method === "CONNECT") return target.replace(/:\d+$/, "");
  try {
    return new URL(target).hostname;
  } catch {
    return target;
  }
}

/**
 * `ownServices`: hosts the browser itself calls in the background (not a page or the program under
 * test); they are refused like the rest but are no test's fault.
 */
export async function startOffMachineGuard({ ownServices = [] }: { ownServices?: readonly string[] } = {}): Promise<OffMachineGuard> {
  let attempts: string[] = [];
  const record = (method: string, target: string) => {
    if (!ownServices.includes(requestedHost(method, target))) attempts.push(`${method} ${target}`);
  };
  const sockets = new Set<Socket>();
  const server: Server = createServer((req, res) => {
    // A proxied plain request names the whole address: "GET http://host/path".
    record(req.method ?? "GET", req.url ?? "");
    res.writeHead(REFUSAL_STATUS, { "Content-Type": "text/plain", Connection: "close" });
    res.end(`refused: tests do not leave the machine (${req.url})`);
  });
  // Secure requests ask for a tunnel: "CONNECT host:443".
  server.on("connect", (req, socket: Socket) => {
    // The server hands a tunnel's socket over without an error listener: a browser that drops it
    // (ECONNRESET) would otherwise throw in the test process.
    socket.on("error", () => undefined);
    record("CONNECT", req.url ?? "");
    socket.end(`HTTP/1.1 ${REFUSAL_STATUS} Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
  });
  server.on("connection", (socket: Socket) => {
    sockets.add(socket);
    socket.once("close", () => sockets.delete(socket));
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve());
  });
  const { port } = server.address() as AddressInfo;
  const takeAttempts = (): string[] => {
    const taken = attempts;
    attempts = [];
    return taken;
  };
  return {
    address: `127.0.0.1:${port}`,
    takeAttempts,
    assertStayedOnMachine() {
      const taken = takeAttempts();
      if (taken.length > 0) {
        throw new Error(`a test tried to leave the machine (refused): ${[...new Set(taken)].join(", ")}`);
      }
    },
    close: () =>
      new Promise<void>((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}
