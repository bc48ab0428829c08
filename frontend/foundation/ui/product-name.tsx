"use client";

import { createContext, useContext, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "../format/cn";
import { Tooltip, TooltipContent, TooltipTrigger } from "./tooltip";

/**
 * Whether product names are shown in upper case. Names are shown that way unless the store turns
 * it off, and then with every word capitalised (names are stored lower-case); the store context
 * provides the store's choice.
 */
export const ProductNameCaseContext = createContext(true);

export interface ProductNameProps {
  name: string;
  className?: string;
  /** Appended to the full name in the tooltip. */
  tooltipSuffix?: ReactNode;
}

/** A product name on one line, cut with an ellipsis; the full name shows in a tooltip only when cut. */
export function ProductName({ name, className, tooltipSuffix }: ProductNameProps) {
  const upperCase = useContext(ProductNameCaseContext);
  const text = useRef<HTMLSpanElement>(null);
  const [cut, setCut] = useState(false);

  useLayoutEffect(() => {
    const element = text.current;
    if (!element) return;
    const measure = () => setCut(element.scrollWidth > element.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [name]);

  // Always the same tree, so the measured element stays the one on screen; closed unless cut.
  return (
    <Tooltip delayDuration={250} open={cut ? undefined : false}>
      <TooltipTrigger asChild>
        <span ref={text} data-slot="product-name" data-cut={cut || undefined} className={cn("block min-w-0 truncate", upperCase ? "uppercase" : "capitalize", className)}>
          {name}
        </span>
      </TooltipTrigger>
      <TooltipContent>
        <span className={upperCase ? "uppercase" : "capitalize"}>{name}</span>
        {tooltipSuffix}
      </TooltipContent>
    </Tooltip>
  );
}
