"use client";

import { ChevronDownIcon, ChevronLeftIcon, ChevronRightIcon } from "lucide-react";
import type { ComponentProps } from "react";
import { format } from "date-fns";
import { DayPicker, getDefaultClassNames, type Modifiers } from "react-day-picker";
import { cn } from "../format/cn";
import { buttonVariants } from "./button";

/**
 * A month grid for single dates or ranges. Days outside the month are shown; the caption is a
 * label or month and year drop-downs (months by short name); days are ghost icon buttons.
 */
/**
 * A day's name for screen readers and speech input: it starts with the number the button shows
 * ("Sunday, 29 November 2026"), as the shown text must be part of the name.
 */
function labelDayButton(date: Date, modifiers: Modifiers): string {
  return `${modifiers.today ? "Today, " : ""}${format(date, "EEEE, d MMMM yyyy")}${modifiers.selected ? ", selected" : ""}`;
}

export function Calendar({
  className,
  classNames,
  showOutsideDays = true,
  captionLayout = "label",
  formatters,
  labels,
  ...props
}: ComponentProps<typeof DayPicker>) {
  const defaults = getDefaultClassNames();
  return (
    <DayPicker
      data-slot="calendar"
      showOutsideDays={showOutsideDays}
      captionLayout={captionLayout}
      className={cn("bg-background p-3 [--cell-size:2.25rem]", className)}
      formatters={{ formatMonthDropdown: (date) => date.toLocaleString("en-US", { month: "short" }), ...formatters }}
      labels={{ labelDayButton, ...labels }}
      classNames={{
        root: cn("w-fit", defaults.root),
        months: cn("relative flex flex-col gap-4 md:flex-row", defaults.months),
        month: cn("flex w-full flex-col gap-4", defaults.month),
        nav: cn("absolute inset-x-0 top-0 flex w-full items-center justify-between gap-1", defaults.nav),
        button_previous: cn(buttonVariants({ variant: "ghost", size: "icon" }), "size-(--cell-size) p-0", defaults.button_previous),
        button_next: cn(buttonVariants({ variant: "ghost", size: "icon" }), "size-(--cell-size) p-0", defaults.button_next),
        month_caption: cn("flex h-(--cell-size) w-full items-center justify-center px-(--cell-size)", defaults.month_caption),
        dropdowns: cn("flex h-(--cell-size) w-full items-center justify-center gap-1.5 text-sm font-medium", defaults.dropdowns),
        dropdown_root: cn("relative rounded-md border border-input shadow-xs", defaults.dropdown_root),
        dropdown: cn("absolute inset-0 bg-popover opacity-0", defaults.dropdown),
        caption_label: cn(
          "font-medium select-none",
          captionLayout === "label" ? "text-sm" : "flex h-8 items-center gap-1 rounded-md pr-1 pl-2 text-sm [&>svg]:size-3.5",
          defaults.caption_label,
        ),
        weekdays: cn("flex", defaults.weekdays),
        weekday: cn("flex-1 rounded-md text-[0.8rem] font-normal text-muted-foreground select-none", defaults.weekday),
        week: cn("mt-2 flex w-full", defaults.week),
        day: cn("relative aspect-square h-full w-full p-0 text-center select-none", defaults.day),
        range_start: cn("rounded-l-md bg-accent", defaults.range_start),
        range_middle: cn("rounded-none", defaults.range_middle),
        range_end: cn("rounded-r-md bg-accent", defaults.range_end),
        today: cn("rounded-md bg-accent text-accent-foreground", defaults.today),
        // Today's copy in the next month's grid is drawn as any other outside day: its own highlight
        // stays in its month, and the muted text is unreadable on it.
        outside: cn("text-muted-foreground [&.rdp-today]:bg-transparent", defaults.outside),
        disabled: cn("text-muted-foreground opacity-50", defaults.disabled),
        hidden: cn("invisible", defaults.hidden),
        ...classNames,
      }}
      components={{
        Chevron: ({ orientation, className: chevronClass }) =>
          orientation === "left" ? (
            <ChevronLeftIcon className={cn("size-4", chevronClass)} />
          ) : orientation === "right" ? (
            <ChevronRightIcon className={cn("size-4", chevronClass)} />
          ) : (
            <ChevronDownIcon className={cn("size-4", chevronClass)} />
          ),
        DayButton: ({ className: dayClass, modifiers, day, ...buttonProps }) => (
          <button
            data-slot="calendar-day"
            data-day={day.date.toLocaleDateString("en-GB")}
            data-selected={modifiers.selected || undefined}
            className={cn(
              buttonVariants({ variant: "ghost", size: "icon" }),
              "flex aspect-square size-auto w-full min-w-(--cell-size) font-normal data-[selected=true]:bg-primary data-[selected=true]:text-primary-foreground",
              modifiers.range_middle && "data-[selected=true]:bg-accent data-[selected=true]:text-accent-foreground",
              dayClass,
            )}
            {...buttonProps}
          />
        ),
      }}
      {...props}
    />
  );
}
