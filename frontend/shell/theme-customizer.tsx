"use client";

/** The colour-theme sheet: the store's theme, the corner radius for this page's life and a preview. */
import { PaletteIcon } from "lucide-react";
import { useState } from "react";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "@/foundation/ui/card";
import { Sheet, SheetContent, SheetDescription, SheetHeader, SheetTitle } from "@/foundation/ui/sheet";
import { useStore } from "@/identity";

/** The store's colour themes: the customizer draws `primary` and `accent`, the settings `swatch`. */
export const COLOR_THEMES = [
  { id: "default", name: "Kelvo Blue", primary: "#2563eb", accent: "#3b82f6", swatch: "#0072d5" },
  { id: "ocean", name: "Ocean Breeze", primary: "#0891b2", accent: "#06b6d4", swatch: "#0084d1" },
  { id: "emerald", name: "Emerald Health", primary: "#10b981", accent: "#34d399", swatch: "#00a63e" },
  { id: "ruby", name: "Ruby Retail", primary: "#e11d48", accent: "#fb7185", swatch: "#e7000b" },
  { id: "midnight", name: "Midnight Gold", primary: "#1e293b", accent: "#f59e0b", swatch: "#d08e00" },
  { id: "slate", name: "Professional Slate", primary: "#475569", accent: "#94a3b8", swatch: "#525252" },
] as const;

/** Opens the sheet; the sheet itself lives outside the menu the button sits in, which closes. */
export function ThemeCustomizerButton({ onOpen }: { onOpen(): void }) {
  return (
    <button
      type="button"
      id="tour-theme-customizer"
      aria-label="Customize theme"
      title="Customize theme"
      onClick={onOpen}
      className="flex size-8 items-center justify-center rounded-md border hover:bg-accent"
    >
      <PaletteIcon className="size-4" aria-hidden="true" />
    </button>
  );
}

export function ThemeCustomizerSheet({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const { theme, setTheme, t } = useStore();
  const [radius, setRadius] = useState(8);
  const changeRadius = (value: number) => {
    setRadius(value);
    document.documentElement.style.setProperty("--radius", `${value}px`);
  };

  return (
    <Sheet open={open} onOpenChange={onOpenChange}>
      <SheetContent className="overflow-y-auto">
        <SheetHeader>
          <SheetTitle>Theme Customization</SheetTitle>
          <SheetDescription>{`Customize the appearance of your ${t("store").toLowerCase()} management system`}</SheetDescription>
        </SheetHeader>
        <div className="flex flex-col gap-6 p-4">
          <section aria-labelledby="color-themes" className="flex flex-col gap-2">
            <h3 id="color-themes" className="text-sm font-semibold">Color Themes</h3>
            {COLOR_THEMES.map((option) => (
              <button
                key={option.id}
                type="button"
                aria-pressed={theme === option.id}
                onClick={() => void setTheme(option.id)}
                className={cn("flex items-center gap-3 rounded-md border p-2 text-left text-sm", theme === option.id && "border-primary ring-2 ring-primary")}
              >
                <span aria-hidden="true" className="flex">
                  <span className="size-5 rounded-l-full" style={{ background: option.primary }} />
                  <span className="size-5 rounded-r-full" style={{ background: option.accent }} />
                </span>
                {option.name}
              </button>
            ))}
          </section>
          <section className="flex flex-col gap-2">
            <label htmlFor="theme-radius" className="text-sm font-semibold">
              Border Radius
            </label>
            <input id="theme-radius" type="range" min={0} max={20} step={1} value={radius} onChange={(event) => changeRadius(Number(event.target.value))} />
            <div className="flex justify-between text-xs text-muted-foreground">
              <span>Sharp (0px)</span>
              <span>{`Current: ${radius}px`}</span>
              <span>Rounded (20px)</span>
            </div>
          </section>
          <section className="flex flex-col gap-2">
            <h3 className="text-sm font-semibold">Preview</h3>
            <Card>
              <CardHeader>
                <CardTitle>Sample Card</CardTitle>
              </CardHeader>
              <CardContent className="flex flex-col gap-3">
                <p className="text-sm text-muted-foreground">This is how your interface will look with the selected theme.</p>
                <div className="flex flex-wrap gap-2">
                  <Button>Action</Button>
                  <Button variant="secondary">Secondary</Button>
                  <Button variant="destructive">Delete</Button>
                </div>
              </CardContent>
            </Card>
          </section>
        </div>
      </SheetContent>
    </Sheet>
  );
}
