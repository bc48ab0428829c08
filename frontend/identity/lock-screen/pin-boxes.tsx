"use client";

import type { ComponentProps } from "react";
import { InputOTP, InputOTPGroup, InputOTPSlot } from "@/foundation/ui/input-otp";

export const PIN_LENGTH = 4;

type PinBoxesProps = Omit<ComponentProps<typeof InputOTP>, "maxLength" | "children">;

/** The four masked digit boxes of a PIN field. */
export function PinBoxes(props: PinBoxesProps) {
  return (
    <InputOTP maxLength={PIN_LENGTH} masked inputMode="numeric" {...props}>
      <InputOTPGroup>
        {Array.from({ length: PIN_LENGTH }, (_, index) => (
          <InputOTPSlot key={index} index={index} className="h-12 w-12 text-lg" />
        ))}
      </InputOTPGroup>
    </InputOTP>
  );
}
