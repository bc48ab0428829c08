"use client";

// The toast area: bottom right with a close button on wide screens; top centre, swipeable and
// without a close button on narrow ones. Margins add the host insets.
import { useEffect, useState, type ComponentProps, type CSSProperties } from "react";
import { Toaster as ToastHost } from "sonner";

const WIDE = "(min-width: 768px)";

function useWideViewport(): boolean {
  const [wide, setWide] = useState(true);
  useEffect(() => {
    const query = window.matchMedia(WIDE);
    setWide(query.matches);
    const onChange = (event: MediaQueryListEvent) => setWide(event.matches);
    query.addEventListener("change", onChange);
    return () => query.removeEventListener("change", onChange);
  }, []);
  return wide;
}

const OFFSET = {
  top: "calc(var(--host-inset-top, env(safe-area-inset-top, 0px)) + 16px)",
  bottom: "calc(var(--host-inset-bottom, env(safe-area-inset-bottom, 0px)) + 16px)",
};

export function Toaster(props: ComponentProps<typeof ToastHost>) {
  const wide = useWideViewport();
  return (
    <ToastHost
      theme="system"
      className="toaster group"
      duration={4000}
      position={wide ? "bottom-right" : "top-center"}
      closeButton={wide}
      swipeDirections={wide ? undefined : ["left", "right", "top"]}
      offset={OFFSET}
      mobileOffset={OFFSET}
      style={
        {
          "--normal-bg": "var(--background)",
          "--normal-text": "var(--foreground)",
          "--normal-border": "var(--border)",
        } as CSSProperties
      }
      toastOptions={{
        classNames: {
          description: "text-muted-foreground",
          actionButton: "bg-primary text-primary-foreground",
          cancelButton: "bg-muted text-muted-foreground",
        },
      }}
      {...props}
    />
  );
}
