"use client";

import { Loader2Icon } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { Button, type ButtonProps } from "./button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "./dialog";
import { InputOTP, InputOTPGroup, InputOTPSlot } from "./input-otp";
import { Label } from "./label";

const PIN_LENGTH = 4;

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  confirmLabel?: string;
  cancelLabel?: string;
  hideCancel?: boolean;
  variant?: ButtonProps["variant"];
  /** Receives the PIN when one is asked for. If it throws or rejects the dialog stays open. */
  onConfirm: (pin?: string) => unknown;
  requirePin?: boolean;
  autoFocusConfirm?: boolean;
}

/** Asks before a consequential action, optionally with the user's PIN. */
export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  description,
  confirmLabel = "Continue",
  cancelLabel = "Cancel",
  hideCancel = false,
  variant = "destructive",
  onConfirm,
  requirePin = false,
  autoFocusConfirm = false,
}: ConfirmDialogProps) {
  const [pin, setPin] = useState("");
  const [confirming, setConfirming] = useState(false);
  const confirmButton = useRef<HTMLButtonElement>(null);

  const dismiss = () => {
    if (confirming) return;
    setPin("");
    onOpenChange(false);
  };

  const confirm = async () => {
    setConfirming(true);
    try {
      await onConfirm(requirePin ? pin : undefined);
    } catch {
      // The caller reports its own failure; the dialog stays open with what was typed.
      setConfirming(false);
      return;
    }
    setConfirming(false);
    setPin("");
    onOpenChange(false);
  };

  return (
    <Dialog open={open} onOpenChange={(next) => (next ? onOpenChange(true) : dismiss())}>
      <DialogContent
        showCloseButton={false}
        data-variant="confirm-dialog"
        {...(description ? {} : { "aria-describedby": undefined })}
        onOpenAutoFocus={(event) => {
          if (autoFocusConfirm) {
            event.preventDefault();
            confirmButton.current?.focus();
          }
        }}
      >
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          {description &&
            (typeof description === "string" ? (
              <DialogDescription>{description}</DialogDescription>
            ) : (
              <DialogDescription asChild>
                <div>{description}</div>
              </DialogDescription>
            ))}
        </DialogHeader>
        {requirePin && (
          <div className="flex flex-col items-center gap-2">
            <Label htmlFor="confirm-dialog-pin">Enter PIN to Confirm</Label>
            <InputOTP
              id="confirm-dialog-pin"
              maxLength={PIN_LENGTH}
              value={pin}
              onChange={setPin}
              masked
              disabled={confirming}
              inputMode="numeric"
            >
              <InputOTPGroup>
                {Array.from({ length: PIN_LENGTH }, (_, index) => (
                  <InputOTPSlot key={index} index={index} />
                ))}
              </InputOTPGroup>
            </InputOTP>
          </div>
        )}
        <DialogFooter>
          {!hideCancel && (
            <Button variant="outline" disabled={confirming} onClick={dismiss}>
              {cancelLabel}
            </Button>
          )}
          <Button
            ref={confirmButton}
            variant={variant}
            disabled={confirming || (requirePin && pin.length === 0)}
            onClick={confirm}
          >
            {confirming && <Loader2Icon className="animate-spin" />}
            {confirmLabel}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
