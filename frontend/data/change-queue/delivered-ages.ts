/**
 * How old queued edits were when the cloud accepted them: a small histogram in browser storage,
 * drained by the push into its queue report and only peeked at by the device report.
 */
import { STORAGE_KEYS } from "../../foundation/storage/keys";
import { readRaw, removeKey, writeRaw } from "../../foundation/storage/browser-storage";
import { sqlFor, type Tx } from "../db";

export interface DeliveredAges {
  under_1m: number;
  under_5m: number;
  under_1h: number;
  under_1d: number;
  over_1d: number;
}

const BUCKETS: ReadonlyArray<[keyof DeliveredAges, number]> = [
  ["under_1m", 60_000],
  ["under_5m", 300_000],
  ["under_1h", 3_600_000],
  ["under_1d", 86_400_000],
];

/** The bucket of an age in milliseconds; an age equal to a limit falls into the next bucket. */
export function ageBucket(ageMs: number): keyof DeliveredAges {
  for (const [bucket, limit] of BUCKETS) if (ageMs < limit) return bucket;
  return "over_1d";
}

function emptyAges(): DeliveredAges {
  return { under_1m: 0, under_5m: 0, under_1h: 0, under_1d: 0, over_1d: 0 };
}

function readAges(): DeliveredAges | null {
  const text = readRaw(STORAGE_KEYS.syncDeliveredAges);
  if (text === null) return null;
  try {
    const stored = JSON.parse(text) as Partial<DeliveredAges>;
    const ages = emptyAges();
    for (const key of Object.keys(ages) as (keyof DeliveredAges)[]) ages[key] = Number(stored?.[key]) || 0;
    return ages;
  } catch {
    return null;
  }
}

/** Counts the given queue rows by their age; call before the rows are deleted. */
export async function recordAcceptedQueueAges(queueIds: readonly number[], tx?: Tx): Promise<void> {
  if (queueIds.length === 0) return;
  try {
    const rows = await sqlFor(tx).query<{ created_at: string }>(
      `SELECT created_at FROM _sync_queue WHERE id IN (${queueIds.map(() => "?").join(", ")})`,
      [...queueIds],
    );
    const ages = readAges() ?? emptyAges();
    const now = Date.now();
    for (const row of rows) {
      const created = Date.parse(row.created_at);
      if (Number.isNaN(created)) continue;
      ages[ageBucket(Math.max(0, now - created))]++;
    }
    writeRaw(STORAGE_KEYS.syncDeliveredAges, JSON.stringify(ages));
  } catch (error) {
    console.warn("[Sync] Could not record delivered edit ages:", error);
  }
}

export function peekDeliveredAges(): DeliveredAges | null {
  return readAges();
}

export function drainDeliveredAges(): DeliveredAges | null {
  const ages = readAges();
  removeKey(STORAGE_KEYS.syncDeliveredAges);
  return ages;
}
