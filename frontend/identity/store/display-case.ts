"use client";

/** How names are shown: upper case unless the store turns it off (`uppercase_display_enabled` 0). */
import { useCallback } from "react";
import { useStore } from "./store-provider";

/** Upper-cases the first letter of every word. */
export function capitalizeWords(text: string): string {
  return (text ?? "").replace(/\b\w/g, (letter) => letter.toUpperCase());
}

export function capitalize(text: string): string {
  return text ? text.charAt(0).toUpperCase() + text.slice(1) : text;
}

/** Anything other than 0 counts as on, so a missing value is on. */
export function isUppercaseDisplay(value: unknown): boolean {
  return Number(value ?? 1) !== 0;
}

export function displayName(name: string, uppercase: boolean): string {
  const text = name ?? "";
  return uppercase ? text.toUpperCase() : capitalizeWords(text);
}

export function useUppercaseDisplay(): boolean {
  return isUppercaseDisplay(useStore().storeProfile?.uppercase_display_enabled);
}

export function useUppercaseDisplayClass(): "uppercase" | "capitalize" {
  return useUppercaseDisplay() ? "uppercase" : "capitalize";
}

export function useDisplayName(): (text: string) => string {
  const uppercase = useUppercaseDisplay();
  return useCallback((text: string) => displayName(text, uppercase), [uppercase]);
}
