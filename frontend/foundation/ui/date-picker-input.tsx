"use client";

import { endOfYear, format, isValid, startOfDay, startOfYear } from "date-fns";
import { CalendarIcon } from "lucide-react";
import { useState } from "react";
import { cn } from "../format/cn";
import { parseLocalDateOnly } from "../format/dates";
import { Button } from "./button";
import { Calendar } from "./calendar";
import { dateFromDigits, digitsFromTyping, formatDateDigits } from "./date-digits";
import { Input } from "./input";
import { Popover, PopoverContent, PopoverTrigger } from "./popover";

export interface DatePickerInputProps {
  /** "yyyy-MM-dd", or the empty text. */
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  "aria-label"?: string;
  disabled?: boolean;
  fromYear?: number;
  toYear?: number;
  disablePast?: boolean;
  disableFuture?: boolean;
  className?: string;
}

function digitsOf(value: string): string {
  if (!value) return "";
  const date = parseLocalDateOnly(value);
  return isValid(date) ? format(date, "ddMMyyyy") : "";
}

/** A typed DD/MM/YYYY field with a calendar button; it reports "yyyy-MM-dd" or the empty text. */
export function DatePickerInput({
  value,
  onChange,
  placeholder = "DD/MM/YYYY",
  "aria-label": ariaLabel,
  disabled,
  fromYear,
  toYear,
  disablePast,
  disableFuture,
  className,
}: DatePickerInputProps) {
  const [digits, setDigits] = useState(() => digitsOf(value));
  const [reported, setReported] = useState(value);
  const [open, setOpen] = useState(false);

  if (value !== reported) {
    setReported(value);
    setDigits(digitsOf(value));
  }

  const report = (next: string) => {
    setReported(next);
    onChange(next);
  };

  const thisYear = new Date().getFullYear();
  const today = startOfDay(new Date());
  const disabledDays = [
    ...(disablePast ? [{ before: today }] : []),
    ...(disableFuture ? [{ after: today }] : []),
  ];
  const selected = dateFromDigits(digits) ?? undefined;

  return (
    <div data-slot="date-picker-input" className={cn("relative", className)}>
      <Input
        inputMode="numeric"
        placeholder={placeholder}
        aria-label={ariaLabel ?? placeholder}
        disabled={disabled}
        value={formatDateDigits(digits)}
        onChange={(event) => {
          const next = digitsFromTyping(event.target.value);
          setDigits(next);
          const date = dateFromDigits(next);
          report(date ? format(date, "yyyy-MM-dd") : "");
        }}
        className="pr-10"
      />
      <Popover open={open} onOpenChange={setOpen}>
        <PopoverTrigger asChild>
          <Button
            type="button"
            variant="ghost"
            size="icon"
            disabled={disabled}
            aria-label="Open calendar"
            className="absolute top-0 right-0"
          >
            <CalendarIcon />
          </Button>
        </PopoverTrigger>
        <PopoverContent className="w-auto p-0" align="end">
          <Calendar
            mode="single"
            captionLayout="dropdown"
            selected={selected}
            defaultMonth={selected}
            startMonth={startOfYear(new Date(fromYear ?? thisYear - 100, 0, 1))}
            endMonth={endOfYear(new Date(toYear ?? thisYear + 10, 0, 1))}
            disabled={disabledDays}
            onSelect={(date) => {
              if (!date) return;
              setDigits(format(date, "ddMMyyyy"));
              report(format(date, "yyyy-MM-dd"));
              setOpen(false);
            }}
          />
        </PopoverContent>
      </Popover>
    </div>
  );
}
