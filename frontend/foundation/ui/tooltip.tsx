"use client";

import { Tooltip as TooltipPrimitive } from "radix-ui";
import { createContext, useContext, useState, type ComponentProps, type MouseEvent } from "react";
import { cn } from "../format/cn";
import { useMediaQuery } from "./use-media-query";

export function TooltipProvider({ delayDuration = 0, ...props }: ComponentProps<typeof TooltipPrimitive.Provider>) {
  return <TooltipPrimitive.Provider data-slot="tooltip-provider" delayDuration={delayDuration} {...props} />;
}

/** On devices without hover a tap on the trigger toggles the tooltip. */
const TapToggleContext = createContext<(() => void) | null>(null);

export function Tooltip({ open, defaultOpen, onOpenChange, ...props }: ComponentProps<typeof TooltipPrimitive.Root>) {
  const noHover = useMediaQuery("(hover: none)");
  const [tapOpen, setTapOpen] = useState(defaultOpen ?? false);
  const controlled = open !== undefined;
  const isOpen = controlled ? open : tapOpen;
  const setOpen = (next: boolean) => {
    if (!controlled) setTapOpen(next);
    onOpenChange?.(next);
  };
  return (
    <TapToggleContext.Provider value={noHover ? () => setOpen(!isOpen) : null}>
      <TooltipPrimitive.Root data-slot="tooltip" open={isOpen} onOpenChange={setOpen} {...props} />
    </TapToggleContext.Provider>
  );
}

export function TooltipTrigger({ onClick, ...props }: ComponentProps<typeof TooltipPrimitive.Trigger>) {
  const toggle = useContext(TapToggleContext);
  const handleClick = (event: MouseEvent<HTMLButtonElement>) => {
    onClick?.(event);
    if (toggle) {
      event.preventDefault();
      toggle();
    }
  };
  return <TooltipPrimitive.Trigger data-slot="tooltip-trigger" onClick={handleClick} {...props} />;
}

export function TooltipContent({ className, sideOffset = 4, children, ...props }: ComponentProps<typeof TooltipPrimitive.Content>) {
  return (
    <TooltipPrimitive.Portal>
      <TooltipPrimitive.Content
        data-slot="tooltip-content"
        sideOffset={sideOffset}
        className={cn(
          "z-50 w-fit max-w-[200px] rounded-md bg-foreground/90 px-3 py-1.5 text-xs text-balance text-background backdrop-blur-sm",
          className,
        )}
        {...props}
      >
        {children}
      </TooltipPrimitive.Content>
    </TooltipPrimitive.Portal>
  );
}
