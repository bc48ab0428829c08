/**
 * Whether a count may be recorded against out-of-date stock: this device's own lag since its last
 * sync, other tills of the store that are behind (asked of the cloud at most once a minute, never
 * retried), stock shortfalls in the ledger and stock sold before it was received.
 */
import { getLastSyncTime } from "@/foundation/storage/named-keys";
import { apiClient } from "@/sync/api-client";
import { getToken } from "@/sync/token-store";
import { getOutstandingBackorders } from "../backorders";
import { getBatchDeficits, movementLogIsComplete } from "../batch-quantities";

export const LOCAL_STALE_MINUTES = 60;
const PEER_CACHE_MS = 60_000;

export interface StalePeer {
  label: string | null;
  minutesBehind: number;
}

export interface CountFreshness {
  /** Whole minutes since this device's last sync; null when it never synced. */
  localLagMinutes: number | null;
  localStale: boolean;
  stalePeers: StalePeer[];
  shortfalls: { productName: string; quantity: number }[];
  owed: { productName: string; outstanding: number }[];
}

let peerCache: { at: number; storeId: string | null; peers: StalePeer[] } | null = null;

/** Forgets the cached peer answer (tests, and a store switch). */
export function resetPeerFreshnessCache(): void {
  peerCache = null;
}

async function stalePeers(storeId: string | null, now: number): Promise<StalePeer[]> {
  if (peerCache && peerCache.storeId === storeId && now - peerCache.at < PEER_CACHE_MS) return peerCache.peers;
  let peers: StalePeer[] = [];
  if (getToken()) {
    try {
      const answer = await apiClient.getPeerSyncFreshness<{ stale_devices?: { device_label?: string | null; minutes_behind?: number }[] }>();
      peers = (answer?.stale_devices ?? [])
        .filter((device) => typeof device.minutes_behind === "number")
        .map((device) => ({ label: device.device_label ?? null, minutesBehind: device.minutes_behind as number }));
    } catch (error) {
      console.warn("[Cycle count] Peer freshness unavailable:", error);
    }
  }
  peerCache = { at: now, storeId, peers };
  return peers;
}

export async function getCountFreshness(productIds: readonly string[], storeId: string | null, now: number = Date.now()): Promise<CountFreshness> {
  const lastSync = getLastSyncTime();
  const localLagMinutes = lastSync ? Math.max(0, Math.floor((now - lastSync.getTime()) / 60_000)) : null;
  const counted = new Set(productIds);
  const shortfallByName = new Map<string, number>();
  if (counted.size > 0 && (await movementLogIsComplete())) {
    for (const deficit of await getBatchDeficits()) {
      if (counted.has(deficit.productId)) shortfallByName.set(deficit.productName, (shortfallByName.get(deficit.productName) ?? 0) + deficit.deficit);
    }
  }
  const owed = counted.size > 0 ? await getOutstandingBackorders([...counted]) : [];
  return {
    localLagMinutes,
    localStale: localLagMinutes === null || localLagMinutes >= LOCAL_STALE_MINUTES,
    stalePeers: await stalePeers(storeId, now),
    shortfalls: [...shortfallByName].map(([productName, quantity]) => ({ productName, quantity })).sort((a, b) => b.quantity - a.quantity),
    owed: owed.filter((entry) => entry.outstanding > 0).map((entry) => ({ productName: entry.productName, outstanding: entry.outstanding })),
  };
}

export function freshnessApplies(freshness: CountFreshness | null | undefined): boolean {
  return !!freshness && (freshness.localStale || freshness.stalePeers.length > 0 || freshness.shortfalls.length > 0 || freshness.owed.length > 0);
}

/** "not synced yet", n " minutes behind" below two hours, else whole hours " hours behind". */
export function describeLag(minutes: number | null): string {
  if (minutes === null) return "not synced yet";
  if (minutes < 120) return `${minutes} minutes behind`;
  return `${Math.floor(minutes / 60)} hours behind`;
}

export function freshnessTitle(freshness: CountFreshness): string {
  if (freshness.localStale || freshness.stalePeers.length > 0) return "This count may be recorded against out-of-date stock";
  if (freshness.shortfalls.length > 0) return "Some of these products are carrying a stock shortfall";
  return "Some of these products were sold before their stock was received";
}
