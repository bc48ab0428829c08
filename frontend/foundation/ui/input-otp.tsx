"use client";

import { createContext, useContext, useState, type ChangeEvent, type ComponentProps, type ReactNode } from "react";
import { cn } from "../format/cn";

/**
 * One-character slots for codes and PINs. A single real field (transparent, over the slots) takes
 * the typing, pasting and deleting, so the browser's own editing and keypads keep working; the
 * slots only draw its characters.
 */
interface OtpState {
  value: string;
  focused: boolean;
  maxLength: number;
  masked: boolean;
}

const OtpContext = createContext<OtpState>({ value: "", focused: false, maxLength: 0, masked: false });

type InputOTPProps = Omit<ComponentProps<"input">, "value" | "onChange" | "maxLength" | "children"> & {
  value: string;
  onChange: (value: string) => void;
  maxLength: number;
  /** Characters allowed, tested one at a time (digits by default). */
  allow?: RegExp;
  /** Draw dots instead of the characters. */
  masked?: boolean;
  containerClassName?: string;
  children: ReactNode;
};

export function InputOTP({
  value,
  onChange,
  maxLength,
  allow = /\d/,
  masked = false,
  className,
  containerClassName,
  children,
  disabled,
  onFocus,
  onBlur,
  ...props
}: InputOTPProps) {
  const [focused, setFocused] = useState(false);
  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const kept = [...event.target.value].filter((character) => allow.test(character)).join("");
    onChange(kept.slice(0, maxLength));
  };
  return (
    <OtpContext.Provider value={{ value, focused, maxLength, masked }}>
      <div
        data-slot="input-otp"
        className={cn("relative flex items-center gap-2 has-disabled:opacity-50", containerClassName)}
      >
        {children}
        <input
          autoComplete="one-time-code"
          inputMode="numeric"
          {...props}
          value={value}
          disabled={disabled}
          maxLength={maxLength}
          onChange={handleChange}
          onFocus={(event) => {
            setFocused(true);
            event.currentTarget.setSelectionRange(value.length, value.length);
            onFocus?.(event);
          }}
          onBlur={(event) => {
            setFocused(false);
            onBlur?.(event);
          }}
          className={cn(
            "absolute inset-0 h-full w-full cursor-text bg-transparent text-transparent caret-transparent outline-none selection:bg-transparent disabled:cursor-not-allowed",
            className,
          )}
        />
      </div>
    </OtpContext.Provider>
  );
}

export function InputOTPGroup({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="input-otp-group" className={cn("flex items-center", className)} {...props} />;
}

export function InputOTPSlot({ index, className, ...props }: ComponentProps<"div"> & { index: number }) {
  const { value, focused, maxLength, masked } = useContext(OtpContext);
  const character = value[index];
  const active = focused && (index === value.length || (value.length === maxLength && index === maxLength - 1));
  return (
    <div
      data-slot="input-otp-slot"
      data-active={active || undefined}
      data-filled={character !== undefined || undefined}
      className={cn(
        "relative flex h-9 w-9 items-center justify-center border-y border-r border-input text-sm shadow-xs transition-all first:rounded-l-md first:border-l last:rounded-r-md data-[active=true]:z-10 data-[active=true]:border-ring data-[active=true]:ring-[3px] data-[active=true]:ring-ring/50",
        className,
      )}
      {...props}
    >
      {character !== undefined && (masked ? "\u2022" : character)}
      {active && character === undefined && (
        <div className="pointer-events-none absolute inset-0 flex items-center justify-center">
          <div className="h-4 w-px animate-pulse bg-foreground" />
        </div>
      )}
    </div>
  );
}

