"use client";

// The custom title bar that replaces the system decorations of the desktop window; under a
// mobile host a safe-area filler; in a plain browser nothing. It also sets the host inset
// variables that full-height layouts and the toast area add to their margins.
import { Copy, Minus, Square, X } from "lucide-react";
import { useEffect, useState, type MouseEvent, type ReactNode } from "react";
import { hostOsName, isDesktopHost, isDesktopOs } from "../host/bridge";
import { currentHostWindow, type HostWindow } from "../host/window-controls";
import { APP_NAME } from "../build/constants";

type BarKind = "none" | "desktop" | "mobile";

const TITLE_BAR_HEIGHT = "40px";

function setHostInsets(top: string, bottom: string): void {
  document.body.style.setProperty("--host-inset-top", top);
  document.body.style.setProperty("--host-inset-bottom", bottom);
}

function logged(operation: Promise<unknown>): void {
  operation.catch((error: unknown) => console.error("Window operation failed", error));
}

export function DesktopTitleBar() {
  const [kind, setKind] = useState<BarKind>("none");
  const [os, setOs] = useState<string>("");
  const [hostWindow, setHostWindow] = useState<HostWindow | null>(null);
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (!isDesktopHost()) {
      setHostInsets("0px", "0px");
      return;
    }
    let stopListening: () => void = () => {};
    let active = true;
    try {
      const name = hostOsName() ?? "";
      setOs(name);
      if (!isDesktopOs(name)) {
        setHostInsets("max(env(safe-area-inset-top), 24px)", "max(env(safe-area-inset-bottom), 16px)");
        setKind("mobile");
        return;
      }
      const win = currentHostWindow();
      setHostWindow(win);
      setKind("desktop");
      setHostInsets(TITLE_BAR_HEIGHT, "0px");
      const readMaximized = () =>
        win
          .isMaximized()
          .then((value) => active && setMaximized(value))
          .catch((error: unknown) => console.error("Failed to read the window state", error));
      readMaximized();
      stopListening = win.onResized(() => void readMaximized());
    } catch (error) {
      console.error("Failed to set up the title bar", error);
    }
    return () => {
      active = false;
      stopListening();
    };
  }, []);

  if (kind === "none") return null;
  if (kind === "mobile") {
    return <div aria-hidden className="fixed inset-x-0 top-0 z-[9999] bg-background" style={{ height: "var(--host-inset-top)" }} />;
  }

  const onBarMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (event.button !== 0 || !hostWindow) return;
    if ((event.target as HTMLElement).closest("button")) return;
    logged(event.detail === 2 ? hostWindow.toggleMaximize() : hostWindow.startDragging());
  };
  const run = (operation: keyof Pick<HostWindow, "minimize" | "toggleMaximize" | "close">) => () => {
    if (hostWindow) logged(hostWindow[operation]());
  };
  const isMac = os === "macos" || os === "darwin";

  return (
    <div
      className="desktop-titlebar fixed inset-x-0 top-0 z-[9999] flex h-10 items-center justify-between border-b border-border/60 bg-background/80 backdrop-blur-md select-none"
      onMouseDown={onBarMouseDown}
    >
      {isMac ? (
        <>
          <MacButtons onClose={run("close")} onMinimize={run("minimize")} onMaximize={run("toggleMaximize")} />
          <span className="pointer-events-none absolute left-1/2 -translate-x-1/2 text-[10px] font-medium tracking-[0.2em] text-muted-foreground uppercase">
            Secure Session
          </span>
        </>
      ) : (
        <>
          <div className="flex items-center gap-2 pl-3">
            {/* eslint-disable-next-line @next/next/no-img-element */}
            <img src="/favicon.svg" alt="" width={16} height={16} draggable={false} />
            <span className="text-[11px] font-bold tracking-[0.2em] uppercase">{APP_NAME}</span>
          </div>
          <div className="flex h-full">
            <BarButton label="Minimize" onClick={run("minimize")}>
              <Minus className="size-4" />
            </BarButton>
            <BarButton label={maximized ? "Restore" : "Maximize"} onClick={run("toggleMaximize")}>
              {maximized ? <Copy className="size-3.5" data-icon="restore" /> : <Square className="size-3.5" data-icon="maximize" />}
            </BarButton>
            <BarButton label="Close" onClick={run("close")} destructive>
              <X className="size-4" />
            </BarButton>
          </div>
        </>
      )}
    </div>
  );
}

function BarButton({
  label,
  onClick,
  destructive = false,
  children,
}: {
  label: string;
  onClick: () => void;
  destructive?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className={
        "flex h-full w-12 items-center justify-center text-foreground transition-colors " +
        (destructive ? "hover:bg-destructive hover:text-destructive-foreground" : "hover:bg-muted")
      }
    >
      {children}
    </button>
  );
}

const MAC_BUTTONS = [
  { label: "Close", colour: "#ff5f57", glyph: "#4c0002", mark: "close" },
  { label: "Minimize", colour: "#ffbd2e", glyph: "#5c3e00", mark: "minimize" },
  { label: "Maximize", colour: "#28c940", glyph: "#005000", mark: "maximize" },
] as const;

function MacButtons({ onClose, onMinimize, onMaximize }: { onClose: () => void; onMinimize: () => void; onMaximize: () => void }) {
  const handlers = { close: onClose, minimize: onMinimize, maximize: onMaximize };
  return (
    <div className="group flex items-center gap-2 pl-4">
      {MAC_BUTTONS.map(({ label, colour, glyph, mark }) => (
        <button
          key={mark}
          type="button"
          aria-label={label}
          onClick={handlers[mark]}
          className="flex size-3.5 items-center justify-center rounded-full"
          style={{ backgroundColor: colour, color: glyph }}
        >
          <MacGlyph mark={mark} />
        </button>
      ))}
    </div>
  );
}

function MacGlyph({ mark }: { mark: "close" | "minimize" | "maximize" }) {
  const path = { close: "M3 3l4 4M7 3L3 7", minimize: "M2.5 5h5", maximize: "M3 6V3h3M7 4v3H4" }[mark];
  return (
    <svg viewBox="0 0 10 10" className="size-2 opacity-0 group-hover:opacity-100" aria-hidden>
      <path d={path} stroke="currentColor" strokeWidth="1.4" fill="none" strokeLinecap="round" />
    </svg>
  );
}
