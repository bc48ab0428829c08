/**
 * The window's one cache of asynchronous queries. Queries read the local database, so they run
 * whether or not the browser believes it is online; each carries the tables it reads in its
 * `meta`, and announcing a table marks every query that reads it stale.
 */
import { type Query, QueryClient } from "@tanstack/react-query";
import { registerInvalidateTablesFn } from "@/data/db";

const MAX_RETRY_DELAY_MS = 30_000;
/** Running queries get this long to stop when the cache is cleared. */
const CANCEL_WAIT_MS = 5_000;

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: 300_000,
        gcTime: 900_000,
        refetchOnWindowFocus: false,
        networkMode: "offlineFirst",
        retry: 3,
        retryDelay: (failures) => Math.min(1000 * 2 ** failures, MAX_RETRY_DELAY_MS),
      },
      // Writes go to this device's database, so an offline till must not hold them back.
      mutations: { retry: false, networkMode: "offlineFirst" },
    },
  });
}

export const queryClient = createQueryClient();

function tablesOf(query: Query): readonly string[] | undefined {
  const tables = query.meta?.tables;
  return Array.isArray(tables) ? tables : undefined;
}

/** Queries made without a table list refresh on every announcement. */
function readsAnyOf(query: Query, tables: readonly string[]): boolean {
  const read = tablesOf(query);
  return read === undefined || read.some((table) => tables.includes(table));
}

/** Marks stale (and refetches what a screen shows) every query that reads one of the tables. */
export function invalidateTables(tables: readonly string[], client: QueryClient = queryClient): Promise<void> {
  return client.invalidateQueries({ predicate: (query) => readsAnyOf(query, tables) });
}

/** After a sync run's pull: the same, in one step, and nothing at all for an empty list. */
export async function invalidateSyncedTables(updatedTables: readonly string[], client: QueryClient = queryClient) {
  if (updatedTables.length === 0) return;
  await invalidateTables(updatedTables, client);
}

/** Refreshes the pending-change count: only queries that read the change queue. */
export async function invalidatePendingSyncCount(client: QueryClient = queryClient): Promise<void> {
  try {
    await client.invalidateQueries({ predicate: (query) => tablesOf(query)?.includes("_sync_queue") ?? false });
  } catch (error) {
    console.error("Failed to refresh the pending sync count:", error);
  }
}

/** Cancels running queries (waiting at most 5 s) and empties the cache: a new user or store. */
export async function clearQueryCache(client: QueryClient = queryClient): Promise<void> {
  const cancelled = client.cancelQueries();
  await Promise.race([cancelled, new Promise((resolve) => setTimeout(resolve, CANCEL_WAIT_MS))]);
  client.clear();
}

/** Connects the database's table announcements to the cache. */
export function connectQueryCacheToDatabase(client: QueryClient = queryClient): void {
  registerInvalidateTablesFn((tables) => {
    void invalidateTables(tables, client);
  });
}

connectQueryCacheToDatabase();
