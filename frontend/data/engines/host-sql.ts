/**
 * The page's thin wrapper over the host's SQL service (`plugin:sql|load`, `execute`, `select`,
 * `close`). Calls cross the host's command bridge; a refusal arrives as the service's error text.
 */
import { invokeHost } from "@/foundation/host/bridge";

export type HostInvoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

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

export async function loadHostDatabase(url: string, invoke: HostInvoke = invokeHost): Promise<HostSqlDatabase> {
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
