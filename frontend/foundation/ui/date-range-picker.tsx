"use client";

import { endOfMonth, endOfYear, format, isValid, startOfDay, startOfMonth, startOfYear, subDays, subMonths, subYears } from "date-fns";
import { CalendarIcon } from "lucide-react";
import { useState, type ReactNode } from "react";
import type { DateRange } from "react-day-picker";
import { cn } from "../format/cn";
import { parseLocalDateOnly } from "../format/dates";
import { Button } from "./button";
import { Calendar } from "./calendar";
import { dateFromDigits, digitsFromTyping, formatDateDigits } from "./date-digits";
import { Drawer, DrawerContent, DrawerTitle, DrawerTrigger } from "./drawer";
import { Input } from "./input";
import { Popover, PopoverContent, PopoverTrigger } from "./popover";
import { useMediaQuery } from "./use-media-query";

/** Both ends as "yyyy-MM-dd"; a missing end is undefined. */
export interface DateRangeValue {
  from?: string;
  to?: string;
}

interface Preset {
  label: string;
  range: (today: Date) => { from: Date; to: Date };
}

const PRESETS: readonly Preset[] = [
  { label: "Today", range: (today) => ({ from: today, to: today }) },
  { label: "Yesterday", range: (today) => ({ from: subDays(today, 1), to: subDays(today, 1) }) },
  { label: "Last 7 days", range: (today) => ({ from: subDays(today, 6), to: today }) },
  { label: "Last 30 days", range: (today) => ({ from: subDays(today, 29), to: today }) },
  { label: "This month", range: (today) => ({ from: startOfMonth(today), to: today }) },
  {
    label: "Last month",
    range: (today) => ({ from: startOfMonth(subMonths(today, 1)), to: startOfDay(endOfMonth(subMonths(today, 1))) }),
  },
  { label: "Year to date", range: (today) => ({ from: startOfYear(today), to: today }) },
  {
    label: "Last year",
    range: (today) => ({ from: startOfYear(subYears(today, 1)), to: startOfDay(endOfYear(subYears(today, 1))) }),
  },
];

const DAY = "yyyy-MM-dd";
const SHOWN = "d MMM yyyy";

function toDate(text: string | undefined): Date | undefined {
  if (!text) return undefined;
  const date = parseLocalDateOnly(text);
  return isValid(date) ? date : undefined;
}

function digitsOf(text: string | undefined): string {
  const date = toDate(text);
  return date ? format(date, "ddMMyyyy") : "";
}

export function describeRange(value: DateRangeValue): string {
  const from = toDate(value.from);
  const to = toDate(value.to);
  if (from && to) return `${format(from, SHOWN)} – ${format(to, SHOWN)}`;
  if (from) return format(from, SHOWN);
  return "Select date range";
}

function RangeField({ label, value, onDate }: { label: string; value: string | undefined; onDate: (date: Date) => void }) {
  const [digits, setDigits] = useState(() => digitsOf(value));
  const [shown, setShown] = useState(value);
  if (value !== shown) {
    setShown(value);
    setDigits(digitsOf(value));
  }
  return (
    <Input
      inputMode="numeric"
      placeholder="DD/MM/YYYY"
      aria-label={label}
      value={formatDateDigits(digits)}
      onChange={(event) => {
        const next = digitsFromTyping(event.target.value);
        setDigits(next);
        const date = dateFromDigits(next);
        if (date) onDate(date);
      }}
      className="h-8 w-32"
    />
  );
}

export interface DateRangePickerProps {
  value: DateRangeValue;
  onChange: (value: DateRangeValue) => void;
  className?: string;
}

/** A date range from presets, two typed fields or a two-month calendar. */
export function DateRangePicker({ value, onChange, className }: DateRangePickerProps) {
  const [open, setOpen] = useState(false);
  const wide = useMediaQuery("(min-width: 768px)");
  const from = toDate(value.from);
  const to = toDate(value.to);

  const report = (range: { from?: Date; to?: Date }) =>
    onChange({ from: range.from ? format(range.from, DAY) : undefined, to: range.to ? format(range.to, DAY) : undefined });

  const choosePreset = (preset: Preset) => {
    report(preset.range(startOfDay(new Date())));
    setOpen(false);
  };

  const trigger = (
    <Button variant="outline" data-slot="date-range-trigger" className={cn("justify-start font-normal", className)}>
      <CalendarIcon />
      <span>{describeRange(value)}</span>
    </Button>
  );

  const fieldsAndCalendar: ReactNode = (
    <div className="flex flex-col gap-3">
      <div className="flex items-center gap-2 text-sm">
        <RangeField label="Start date" value={value.from} onDate={(date) => report({ from: date, to })} />
        <span aria-hidden>→</span>
        <RangeField label="End date" value={value.to} onDate={(date) => report({ from, to: date })} />
      </div>
      <Calendar
        mode="range"
        numberOfMonths={2}
        defaultMonth={from}
        selected={{ from, to } as DateRange}
        onSelect={(range) => report({ from: range?.from, to: range?.to })}
      />
    </div>
  );

  if (wide) {
    return (
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>{trigger}</PopoverTrigger>
        <PopoverContent align="start" className="flex w-auto gap-3 p-3" data-slot="date-range-picker">
          <div className="flex w-[150px] shrink-0 flex-col gap-1 border-r pr-3">
            {PRESETS.map((preset) => (
              <Button key={preset.label} variant="ghost" size="sm" className="justify-start" onClick={() => choosePreset(preset)}>
                {preset.label}
              </Button>
            ))}
          </div>
          {fieldsAndCalendar}
        </PopoverContent>
      </Popover>
    );
  }

  return (
    <Drawer open={open} onOpenChange={setOpen}>
      <DrawerTrigger asChild>{trigger}</DrawerTrigger>
      <DrawerContent aria-describedby={undefined} className="px-4" data-slot="date-range-picker">
        <DrawerTitle className="py-3">Select Date Range</DrawerTitle>
        <div className="hide-scrollbar flex gap-2 overflow-x-auto pb-3">
          {PRESETS.map((preset) => (
            <Button key={preset.label} variant="outline" size="sm" className="rounded-full" onClick={() => choosePreset(preset)}>
              {preset.label}
            </Button>
          ))}
        </div>
        <div className="overflow-y-auto">{fieldsAndCalendar}</div>
      </DrawerContent>
    </Drawer>
  );
}
