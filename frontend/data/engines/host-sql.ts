/**
 * The page's thin wrapper over the host's SQL service (`plugin:sql|load`, `execute`, `select`,
 * `close`). Calls cross the host's command bridge; a refusal arrives as the service's error text.
 */

export type HostInvoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

interface HostBridgeWindow {
  __KELVORA_IPC__?: { invoke: HostInvoke };
  __KELVORA_HOST__?: unknown;
}

function hostWindow(): HostBridgeWindow | undefined {
  return typeof window === "undefined" ? undefined : (window as unknown as HostBridgeWindow);
}

/** True inside the desktop (or mobile) host: either bridge object the host injects is present. */
export function isDesktopHost(): boolean {
  const w = hostWindow();
  return w !== undefined && (w.__KELVORA_IPC__ !== undefined || w.__KELVORA_HOST__ !== undefined);
}

/** The bridge's invoke function; rejects when the page runs outside a host. */
export const invokeHostBridge: HostInvoke = (command, args) => {
  const ipc = hostWindow()?.__KELVORA_IPC__;
  if (!ipc) return Promise.reject(new Error("The host command bridge is not available"));
  return ipc.invoke(command, args);
};

export interface HostExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

/** One database opened through the SQL service, addressed by the URL it was loaded with. */
export interface HostSqlDatabase {
  readonly url: string;
  execute(sql: string, values?: readonly unknown[]): Promise<HostExecuteResult>;
  select<T = Record<string, unknown>>(sql: string, values?: readonly unknown[]): Promise<T[]>;
  close(): Promise<boolean>;
}

export async function loadHostDatabase(url: string, invoke: HostInvoke = invokeHostBridge): Promise<HostSqlDatabase> {
  const loaded = (await invoke("plugin:sql|load", { db: url })) as string;
  return {
    url: loaded,
    async execute(sql, values = []) {
      const [rowsAffected, lastInsertId] = (await invoke("plugin:sql|execute", {
        db: loaded,
        query: sql,
        values,
      })) as [number, number];
      return { rowsAffected, lastInsertId };
    },
    async select<T>(sql: string, values: readonly unknown[] = []) {
      return (await invoke("plugin:sql|select", { db: loaded, query: sql, values })) as T[];
    },
    async close() {
      return (await invoke("plugin:sql|close", { db: loaded })) as boolean;
    },
  };
}
