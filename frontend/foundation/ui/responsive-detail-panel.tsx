"use client";

import { VisuallyHidden } from "radix-ui";
import type { ReactNode } from "react";
import { cn } from "../format/cn";
import { Drawer, DrawerContent, DrawerTitle } from "./drawer";
import { Sheet, SheetContent, SheetTitle } from "./sheet";
import { useResolvedMediaQuery } from "./use-media-query";

export interface ResponsiveDetailPanelProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title?: string;
  children?: ReactNode;
  className?: string;
}

/** A right-hand panel from 1024 px up, a bottom drawer below; the title is for screen readers only. */
export function ResponsiveDetailPanel({ open, onOpenChange, title, children, className }: ResponsiveDetailPanelProps) {
  const { matches: wide, resolved } = useResolvedMediaQuery("(min-width: 1024px)");
  if (!resolved) return null;
  const hiddenTitle = title || "Details";

  if (wide) {
    return (
      <Sheet open={open} onOpenChange={onOpenChange}>
        <SheetContent
          side="right"
          hideClose
          aria-describedby={undefined}
          className={cn("w-full sm:w-[50vw] sm:max-w-[900px] sm:min-w-[560px]", className)}
        >
          <VisuallyHidden.Root>
            <SheetTitle>{hiddenTitle}</SheetTitle>
          </VisuallyHidden.Root>
          {children}
        </SheetContent>
      </Sheet>
    );
  }

  return (
    <Drawer open={open} onOpenChange={onOpenChange}>
      <DrawerContent aria-describedby={undefined} className={cn("max-h-[85vh]", className)}>
        <VisuallyHidden.Root>
          <DrawerTitle>{hiddenTitle}</DrawerTitle>
        </VisuallyHidden.Root>
        {children}
      </DrawerContent>
    </Drawer>
  );
}
