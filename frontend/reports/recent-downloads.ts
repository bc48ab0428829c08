/** The last ten report files made in this browser, newest first, kept in browser storage. */
import { readJson, writeJson } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";

export interface RecentDownload {
  id: string;
  name: string;
  type: string;
  generatedAt: string;
  sizeLabel: string;
}

const MAX_RECENT_DOWNLOADS = 10;

export function formatDownloadSize(bytes: number): string {
  return bytes > 102400 ? `${(bytes / (1024 * 1024)).toFixed(2)} MB` : `${(bytes / 1024).toFixed(1)} KB`;
}

export function getRecentDownloads(): RecentDownload[] {
  const stored = readJson<unknown>(STORAGE_KEYS.recentDownloads, []);
  return Array.isArray(stored) ? (stored as RecentDownload[]) : [];
}

export function recordRecentDownload(name: string, type: string, bytes: number, now: Date = new Date()): RecentDownload[] {
  const entry: RecentDownload = { id: crypto.randomUUID(), name, type, generatedAt: now.toISOString(), sizeLabel: formatDownloadSize(bytes) };
  const list = [entry, ...getRecentDownloads()].slice(0, MAX_RECENT_DOWNLOADS);
  writeJson(STORAGE_KEYS.recentDownloads, list);
  return list;
}
