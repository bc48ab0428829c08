"use client";

import {
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ComponentProps,
  type CSSProperties,
  type KeyboardEvent,
} from "react";
import { createPortal } from "react-dom";
import { cn } from "../format/cn";
import { Input } from "./input";

export type SearchableOption = string | { label: string; value: string };

interface NormalOption {
  label: string;
  value: string;
}

const LIST_GAP_PX = 4;
const LIST_MIN_WIDTH_PX = 180;
const LIST_MAX_WIDTH_PX = 320;
const LIST_MAX_HEIGHT_PX = 240;
/** Below this much room under the field the list opens above it. */
const ROOM_NEEDED_BELOW_PX = 250;

export type SearchableInputProps = Omit<ComponentProps<"input">, "value" | "onChange"> & {
  options: readonly SearchableOption[];
  value: string;
  onValueChange: (value: string) => void;
  onEscape?: () => void;
  /** Called when a value is settled: an option taken, or the typed text on Enter. */
  onCommit?: (value: string) => void;
};

function normalise(option: SearchableOption): NormalOption {
  return typeof option === "string" ? { label: option, value: option } : option;
}

/** Where a list floating under (or, short of room, above) a field goes, in fixed page coordinates. */
export function floatingListPlacement(field: HTMLElement): CSSProperties {
  const box = field.getBoundingClientRect();
  const width = { minWidth: Math.max(box.width, LIST_MIN_WIDTH_PX), maxWidth: LIST_MAX_WIDTH_PX };
  const roomBelow = window.innerHeight - box.bottom;
  return roomBelow < ROOM_NEEDED_BELOW_PX
    ? { position: "fixed", left: box.left, bottom: window.innerHeight - box.top + LIST_GAP_PX, ...width }
    : { position: "fixed", left: box.left, top: box.bottom + LIST_GAP_PX, ...width };
}

/** Free text with suggestions: the typed text is the value unless an option is taken. */
export function SearchableInput({ options, value, onValueChange, onEscape, onCommit, className, onKeyDown, ...props }: SearchableInputProps) {
  const all = useMemo(() => options.map(normalise), [options]);
  const shownText = all.find((option) => option.value === value)?.label ?? value;
  const [text, setText] = useState(shownText);
  const [reported, setReported] = useState(value);
  const [open, setOpenState] = useState(false);
  const [highlight, setHighlight] = useState(-1);
  const [placement, setPlacement] = useState<CSSProperties>({});
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const listId = useId();

  // A value set from outside (not the one this field just reported) replaces the text.
  if (value !== reported) {
    setReported(value);
    setText(shownText);
  }

  const setOpen = (next: boolean) => {
    setOpenState(next);
    setHighlight(-1);
  };

  const needle = text.toLowerCase();
  const matches = all.filter((option) => option.label.toLowerCase().includes(needle) || option.value.toLowerCase().includes(needle));
  const listShown = open && matches.length > 0;

  const report = (next: string) => {
    setReported(next);
    onValueChange(next);
  };

  const take = (option: NormalOption) => {
    setText(option.label);
    report(option.value);
    onCommit?.(option.value);
    setOpen(false);
  };

  useLayoutEffect(() => {
    if (!listShown || !field.current) return;
    let frame = 0;
    const follow = () => {
      if (field.current) setPlacement(floatingListPlacement(field.current));
      frame = requestAnimationFrame(follow);
    };
    follow();
    return () => cancelAnimationFrame(frame);
  }, [listShown]);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!field.current?.contains(target) && !list.current?.contains(target)) setOpen(false);
    };
    document.addEventListener("pointerdown", closeOutside);
    return () => document.removeEventListener("pointerdown", closeOutside);
  }, [open]);

  useEffect(() => {
    if (highlight < 0) return;
    list.current?.querySelector(`[data-index="${highlight}"]`)?.scrollIntoView({ block: "nearest" });
  }, [highlight]);

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented) return;
    const last = matches.length - 1;
    switch (event.key) {
      case "Escape":
        setOpen(false);
        onEscape?.();
        break;
      case "ArrowDown":
        event.preventDefault();
        if (!open) {
          setOpen(true);
          setHighlight(0);
        } else setHighlight((current) => Math.min(current + 1, last));
        break;
      case "ArrowUp":
        event.preventDefault();
        if (!open) {
          setOpen(true);
          setHighlight(last);
        } else setHighlight((current) => Math.max(current - 1, 0));
        break;
      case "Home":
      case "End":
        if (!open) return;
        event.preventDefault();
        setHighlight(event.key === "Home" ? 0 : last);
        break;
      case "Tab":
        setOpen(false);
        break;
      case "Enter":
        event.preventDefault();
        if (open && highlight >= 0 && matches[highlight]) take(matches[highlight]);
        else {
          setOpen(false);
          onCommit?.(text);
        }
        break;
    }
  };

  return (
    <>
      <Input
        ref={field}
        role="combobox"
        aria-expanded={listShown}
        aria-controls={listShown ? listId : undefined}
        aria-autocomplete="list"
        aria-activedescendant={listShown && highlight >= 0 ? `${listId}-${highlight}` : undefined}
        autoComplete="off"
        data-slot="searchable-input"
        className={className}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          setHighlight(-1);
          setOpenState(true);
          report(event.target.value);
        }}
        onKeyDown={handleKeyDown}
        {...props}
      />
      {listShown &&
        createPortal(
          <div
            ref={list}
            id={listId}
            role="listbox"
            data-slot="searchable-input-list"
            style={{ ...placement, maxHeight: LIST_MAX_HEIGHT_PX }}
            className="z-50 overflow-y-auto rounded-md border bg-popover p-1 text-sm text-popover-foreground shadow-md"
          >
            {matches.map((option, index) => (
              <div
                key={`${option.value}-${index}`}
                id={`${listId}-${index}`}
                role="option"
                aria-selected={index === highlight}
                data-index={index}
                data-highlighted={index === highlight || undefined}
                onPointerDown={(event) => event.preventDefault()}
                onClick={() => take(option)}
                className="cursor-pointer truncate rounded-sm px-2 py-1.5 data-[highlighted=true]:bg-accent data-[highlighted=true]:text-accent-foreground"
              >
                {option.label}
              </div>
            ))}
          </div>,
          document.body,
        )}
    </>
  );
}
