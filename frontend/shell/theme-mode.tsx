"use client";

/**
 * Light, dark or the system's mode for the whole document, kept per device; under a host the
 * navigation bar follows it.
 */
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import { invokeAppCommand } from "@/foundation/host/app-commands";
import { readRaw, writeRaw } from "@/foundation/storage/browser-storage";

export type ThemeMode = "light" | "dark" | "system";
export const THEME_STORAGE_KEY = "kelvora-ui-theme";

interface ThemeContextValue {
  theme: ThemeMode;
  setTheme(mode: ThemeMode): void;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error("useTheme must be used within a ThemeProvider");
  return value;
}

const isMode = (value: unknown): value is ThemeMode => value === "light" || value === "dark" || value === "system";

function applyMode(mode: ThemeMode): void {
  const resolved = mode === "system" ? (window.matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light") : mode;
  const root = document.documentElement;
  root.classList.remove("light", "dark");
  root.classList.add(resolved);
  invokeAppCommand("set_nav_bar_light", { isLight: resolved === "light" }).catch(() => undefined);
}

export function ThemeProvider({ children, defaultTheme = "light", storageKey = THEME_STORAGE_KEY }: { children: ReactNode; defaultTheme?: ThemeMode; storageKey?: string }) {
  const [theme, setMode] = useState<ThemeMode | null>(null);

  useEffect(() => {
    const stored = readRaw(storageKey);
    setMode(isMode(stored) ? stored : defaultTheme);
  }, [storageKey, defaultTheme]);

  useEffect(() => {
    if (theme) applyMode(theme);
  }, [theme]);

  const setTheme = useCallback(
    (mode: ThemeMode) => {
      writeRaw(storageKey, mode);
      setMode(mode);
    },
    [storageKey],
  );
  const value = useMemo(() => ({ theme: theme ?? defaultTheme, setTheme }), [theme, defaultTheme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}
