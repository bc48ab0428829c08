"use client";

/**
 * The device's receipt paper: "thermal" (the 80 mm roll) or "a4", kept in browser storage. A
 * missing, unknown or unreadable value is thermal. A change reaches every screen of the page at once.
 */
import { useSyncExternalStore } from "react";
import { readRaw, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";

export type ReceiptPaperSize = "thermal" | "a4";

const listeners = new Set<() => void>();
/** This page's last choice, so it holds even when storage refused to keep it. */
let chosen: ReceiptPaperSize | null = null;

export function readReceiptPaperSize(): ReceiptPaperSize {
  if (chosen) return chosen;
  return readRaw(STORAGE_KEYS.receiptPaperSize) === "a4" ? "a4" : "thermal";
}

export function setReceiptPaperSize(size: ReceiptPaperSize): void {
  writeRaw(STORAGE_KEYS.receiptPaperSize, size);
  chosen = size;
  listeners.forEach((listener) => listener());
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  const onStorage = (event: StorageEvent) => {
    if (event.key !== null && event.key !== STORAGE_KEYS.receiptPaperSize) return;
    chosen = null;
    listener();
  };
  window.addEventListener("storage", onStorage);
  return () => {
    listeners.delete(listener);
    window.removeEventListener("storage", onStorage);
  };
}

export function useReceiptPaperSize(): { paperSize: ReceiptPaperSize; setPaperSize: (size: ReceiptPaperSize) => void } {
  const paperSize = useSyncExternalStore(subscribe, readReceiptPaperSize, () => "thermal" as const);
  return { paperSize, setPaperSize: setReceiptPaperSize };
}
