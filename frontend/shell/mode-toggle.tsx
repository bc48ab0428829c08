"use client";

/** The mode button: a press opens the mode menu 250 ms later; a second press within that flips the mode at once. */
import { CheckIcon, MoonIcon, SunIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "@/foundation/ui/dropdown-menu";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/foundation/ui/tooltip";
import { useTheme, type ThemeMode } from "./theme-mode";

const DOUBLE_PRESS_MS = 250;
const MODES: { mode: ThemeMode; label: string }[] = [
  { mode: "light", label: "Light" },
  { mode: "dark", label: "Dark" },
  { mode: "system", label: "System" },
];

export function ModeToggle() {
  const { theme, setTheme } = useTheme();
  const [open, setOpen] = useState(false);
  const pendingPress = useRef<number | null>(null);
  useEffect(() => () => window.clearTimeout(pendingPress.current ?? undefined), []);

  const press = () => {
    if (pendingPress.current !== null) {
      window.clearTimeout(pendingPress.current);
      pendingPress.current = null;
      setTheme(theme === "dark" ? "light" : "dark");
      return;
    }
    pendingPress.current = window.setTimeout(() => {
      pendingPress.current = null;
      setOpen((wasOpen) => !wasOpen);
    }, DOUBLE_PRESS_MS);
  };

  return (
    <DropdownMenu open={open} onOpenChange={(next) => !next && setOpen(false)} modal={false}>
      <Tooltip>
        <TooltipTrigger asChild>
          <DropdownMenuTrigger
            id="tour-theme-toggle"
            aria-label="Toggle theme"
            className="flex size-8 items-center justify-center rounded-md border hover:bg-accent"
            onPointerDown={(event) => event.preventDefault()}
            onKeyDown={(event) => {
              if (event.key === "Enter" || event.key === " ") event.preventDefault();
            }}
            onClick={press}
          >
            <SunIcon className="size-4 dark:hidden" aria-hidden="true" />
            <MoonIcon className="hidden size-4 dark:block" aria-hidden="true" />
          </DropdownMenuTrigger>
        </TooltipTrigger>
        <TooltipContent>Toggle theme</TooltipContent>
      </Tooltip>
      <DropdownMenuContent align="end">
        {MODES.map(({ mode, label }) => (
          <DropdownMenuItem key={mode} onSelect={() => setTheme(mode)}>
            <span className="flex-1">{label}</span>
            {theme === mode && <CheckIcon className="size-4" aria-label="Current mode" />}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
