"use client";

import { XIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "../format/cn";
import { Button } from "./button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "./dialog";
import { Drawer, DrawerClose, DrawerContent, DrawerDescription, DrawerTitle } from "./drawer";
import { ScrollFade } from "./scroll-fade";
import { useResolvedMediaQuery } from "./use-media-query";

export interface ResponsiveModalProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  footer?: ReactNode;
  /** Classes of the dialog or drawer surface. */
  className?: string;
  /** Classes of the area that holds the children. */
  bodyClassName?: string;
  footerClassName?: string;
}

/** A centred dialog from 768 px up, a bottom drawer below. Nothing is rendered before the page is live. */
export function ResponsiveModal({
  open,
  onOpenChange,
  title,
  description,
  children,
  footer,
  className,
  bodyClassName,
  footerClassName,
}: ResponsiveModalProps) {
  const { matches: wide, resolved } = useResolvedMediaQuery("(min-width: 768px)");
  if (!resolved) return null;
  const describedBy = description ? {} : { "aria-describedby": undefined };

  if (wide) {
    return (
      <Dialog open={open} onOpenChange={onOpenChange}>
        <DialogContent data-variant="responsive-modal" className={cn("flex flex-col", className)} {...describedBy}>
          <DialogHeader>
            <DialogTitle>{title}</DialogTitle>
            {description && <DialogDescription>{description}</DialogDescription>}
          </DialogHeader>
          <div data-slot="responsive-modal-body" className={cn("flex min-h-0 flex-1 flex-col overflow-hidden", bodyClassName)}>
            {children}
          </div>
          {footer && <DialogFooter className={footerClassName}>{footer}</DialogFooter>}
        </DialogContent>
      </Dialog>
    );
  }

  return (
    <Drawer open={open} onOpenChange={onOpenChange}>
      <DrawerContent data-variant="responsive-modal" className={cn("max-h-[90vh] px-4", className)} {...describedBy}>
        <div className="flex items-start justify-between gap-3 py-3">
          <div className="flex min-w-0 flex-col gap-1">
            <DrawerTitle>{title}</DrawerTitle>
            {description && <DrawerDescription>{description}</DrawerDescription>}
          </div>
          <DrawerClose asChild>
            <Button variant="ghost" size="icon" data-slot="responsive-modal-close">
              <XIcon />
              <span className="sr-only">Close</span>
            </Button>
          </DrawerClose>
        </div>
        <ScrollFade className="flex-1" viewportClassName={bodyClassName}>
          {children}
        </ScrollFade>
        {footer && <div className={cn("flex flex-col gap-2 pt-3", footerClassName)}>{footer}</div>}
      </DrawerContent>
    </Drawer>
  );
}
