"use client";

/**
 * The checkout screen's header: the title and store, the search field (which pulses until the
 * first character is typed), the camera scan button, the full-screen toggle and the held-sales
 * button with its count.
 */
import { ArrowLeft, Clock, Maximize2, Minimize2, ScanLine, X } from "lucide-react";
import Link from "next/link";
import { useEffect, useState, type KeyboardEvent, type ReactNode, type RefObject } from "react";
import { APP_NAME } from "@/foundation/build/constants";
import { cn } from "@/foundation/format/cn";
import { Button, Input } from "@/foundation/ui";
import { usePosFullscreenStore } from "@/shell/pos-fullscreen-store";
import type { PosTab } from "./pos-tabs";

export const PRODUCT_SEARCH_PLACEHOLDER = "Search products or SKU";
export const SERVICE_SEARCH_PLACEHOLDER = "Search services (e.g. massage, styling)...";

export const searchPlaceholder = (tab: PosTab) => (tab === "services" ? SERVICE_SEARCH_PLACEHOLDER : PRODUCT_SEARCH_PLACEHOLDER);

/** The held-sales count as the badge shows it. */
export const heldBadgeText = (count: number) => (count > 99 ? "99+" : String(count));

export const heldButtonLabel = (count: number) => (count > 0 ? `Held transactions, ${count} held` : "Held transactions");

export interface PosSearchFieldProps {
  tab: PosTab;
  value: string;
  onChange(value: string): void;
  /** Enter in the field: the code lookup. */
  onEnter(value: string): void;
  /** Pulses until something is typed during the visit. */
  pulse: boolean;
  inputRef?: RefObject<HTMLInputElement | null>;
  className?: string;
}

/** The till's search field with its clear button; shared by the header and the small-screen bar. */
export function PosSearchField({ tab, value, onChange, onEnter, pulse, inputRef, className }: PosSearchFieldProps) {
  const placeholder = searchPlaceholder(tab);
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    onEnter(event.currentTarget.value);
  };
  return (
    <div data-slot="pos-search" className={cn("relative min-w-0 flex-1", className)}>
      <Input
        ref={inputRef}
        type="text"
        autoComplete="off"
        spellCheck={false}
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        className={cn("h-10 bg-muted pr-9", pulse && "animate-glow-pulse")}
      />
      {value !== "" && (
        <Button
          type="button"
          variant="ghost"
          size="icon"
          aria-label="Clear"
          className="absolute top-1/2 right-1 size-8 -translate-y-1/2"
          onClick={() => {
            onChange("");
            inputRef?.current?.focus();
          }}
        >
          <X aria-hidden="true" />
        </Button>
      )}
    </div>
  );
}

/** Whether the search has been typed in during this visit; the field pulses until then. */
export function useSearchPulse(search: string): boolean {
  const [typed, setTyped] = useState(false);
  useEffect(() => {
    if (search !== "") setTyped(true);
  }, [search]);
  return !typed && search === "";
}

function FullscreenToggle() {
  const isFullscreen = usePosFullscreenStore((state) => state.isFullscreen);
  const setFullscreen = usePosFullscreenStore((state) => state.setFullscreen);

  useEffect(() => {
    const follow = () => {
      if (!document.fullscreenElement) setFullscreen(false);
    };
    document.addEventListener("fullscreenchange", follow);
    return () => {
      document.removeEventListener("fullscreenchange", follow);
      setFullscreen(false);
      if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
    };
  }, [setFullscreen]);

  const toggle = () => {
    if (isFullscreen) {
      setFullscreen(false);
      if (document.fullscreenElement) void document.exitFullscreen().catch(() => undefined);
      return;
    }
    setFullscreen(true);
    // A browser that refuses full screen still gets the till without the frame around it.
    void document.documentElement.requestFullscreen?.()?.catch(() => undefined);
  };

  const label = isFullscreen ? "Exit fullscreen" : "Enter fullscreen";
  return (
    <Button type="button" variant="outline" size="icon" aria-label={label} title={label} onClick={toggle}>
      {isFullscreen ? <Minimize2 aria-hidden="true" /> : <Maximize2 aria-hidden="true" />}
    </Button>
  );
}

export interface PosHeaderProps {
  storeName: string | null | undefined;
  isLarge: boolean;
  isSmall: boolean;
  /** The search field, on wider screens. */
  search?: ReactNode;
  onScan(): void;
  heldCount: number;
  onOpenHeld(): void;
  /** Further buttons (the stock transfer request). */
  extraActions?: ReactNode;
}

export function PosHeader({ storeName, isLarge, isSmall, search, onScan, heldCount, onOpenHeld, extraActions }: PosHeaderProps) {
  const held = heldCount > 0;
  return (
    <header data-slot="pos-header" className="flex items-center gap-2 border-b bg-background px-3 py-2 sm:gap-3 sm:px-4">
      {isSmall && (
        <Button asChild variant="ghost" size="icon" aria-label="Back to dashboard">
          <Link href="/dashboard">
            <ArrowLeft aria-hidden="true" />
          </Link>
        </Button>
      )}
      <div className="min-w-0 shrink-0">
        <h1 className="text-base leading-tight font-semibold">Point of sale</h1>
        <p className="truncate text-xs text-muted-foreground">{storeName?.trim() || APP_NAME}</p>
      </div>
      <div className="flex min-w-0 flex-1 justify-center">{search}</div>
      <div className="flex shrink-0 items-center gap-2">
        <Button type="button" variant="outline" onClick={onScan}>
          <ScanLine aria-hidden="true" />
          Scan
        </Button>
        {isLarge && <FullscreenToggle />}
        {extraActions}
        <Button
          type="button"
          variant="outline"
          size="icon"
          aria-label={heldButtonLabel(heldCount)}
          title="Held transactions"
          className={cn("relative", held && "border-amber-500 bg-amber-50 text-amber-800 hover:bg-amber-100 dark:bg-amber-950 dark:text-amber-200")}
          onClick={onOpenHeld}
        >
          <Clock aria-hidden="true" />
          {held && (
            <span
              aria-hidden="true"
              data-slot="held-count-badge"
              className="absolute -top-2 -right-2 min-w-5 rounded-full bg-amber-700 px-1 text-[10px] leading-5 font-semibold text-white"
            >
              {heldBadgeText(heldCount)}
            </span>
          )}
        </Button>
      </div>
    </header>
  );
}
