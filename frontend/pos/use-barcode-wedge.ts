"use client";

/**
 * A keyboard-wedge scanner types its code as fast keystrokes ended by Enter or Tab. This listener
 * hears every key press on the page before the page's own handlers and catches codes typed while
 * the focus is outside any field (inside the search field the field's own Enter runs the lookup).
 * A code is 4 or more characters, each at most 50 ms after the one before, and the ending key
 * within 50 ms of the last.
 */
import { useEffect, useRef, type RefObject } from "react";

export const WEDGE_MAX_GAP_MS = 50;
export const WEDGE_MIN_LENGTH = 4;

const EDITABLE = "input, textarea, select, [role=listbox], [contenteditable=''], [contenteditable='true']";

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return (target instanceof HTMLElement && target.isContentEditable) || target.closest(EDITABLE) !== null;
}

function dialogOpen(): boolean {
  return document.querySelector("[role=dialog], [role=alertdialog], dialog[open]") !== null;
}

export function useBarcodeWedge(onScan: (code: string) => void, searchField: RefObject<HTMLElement | null>, disabled = false): void {
  const latest = useRef(onScan);
  latest.current = onScan;

  useEffect(() => {
    if (disabled) return;
    let buffer = "";
    let last = 0;
    const listen = (event: KeyboardEvent) => {
      // The time the key was pressed, not handled: a busy page must not make slow typing look fast.
      const now = event.timeStamp;
      if (
        event.ctrlKey ||
        event.altKey ||
        event.metaKey ||
        (searchField.current !== null && event.target === searchField.current) ||
        isEditable(event.target) ||
        dialogOpen()
      ) {
        buffer = "";
        return;
      }
      if (event.key === "Enter" || event.key === "Tab") {
        const code = buffer;
        buffer = "";
        if (code.length < WEDGE_MIN_LENGTH || now - last > WEDGE_MAX_GAP_MS) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        latest.current(code);
        return;
      }
      if (event.key.length > 1) {
        if (event.key !== "Shift") buffer = "";
        return;
      }
      buffer = now - last <= WEDGE_MAX_GAP_MS ? buffer + event.key : event.key;
      last = now;
    };
    window.addEventListener("keydown", listen, { capture: true });
    return () => window.removeEventListener("keydown", listen, { capture: true });
  }, [disabled, searchField]);
}
