"use client";

import type { ReactNode } from "react";
import { Tooltip, TooltipContent, TooltipTrigger } from "./tooltip";

/** A slow (1 s) tooltip of small text that explains a control. */
export function HintTooltip({ text, children }: { text: ReactNode; children: ReactNode }) {
  return (
    <Tooltip delayDuration={1000}>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent data-variant="hint" className="max-w-64 text-xs">
        {text}
      </TooltipContent>
    </Tooltip>
  );
}
