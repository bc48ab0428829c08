"use client";

/**
 * A typed field with a floating list of entries: the keys (Escape, Down, Up, Home, End, Enter, Tab),
 * the highlighted entry and closing on a press outside. Its user decides what the entries are and
 * what Enter does with nothing highlighted. The searchable input and the catalog's pickers are built
 * on it.
 */
import { XIcon } from "lucide-react";
import {
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type ComponentProps,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
  type Ref,
} from "react";
import { createPortal } from "react-dom";
import { cn } from "../format/cn";
import { Input } from "./input";

const LIST_GAP_PX = 4;
const LIST_MIN_WIDTH_PX = 180;
const LIST_MAX_WIDTH_PX = 320;
const LIST_MAX_HEIGHT_PX = 288;
/** Below this much room under the field the list opens above it. */
const ROOM_NEEDED_BELOW_PX = 250;

/** Where a list floating under (or, short of room, above) a field goes, in fixed page coordinates. */
function floatingListPlacement(field: HTMLElement): CSSProperties {
  const box = field.getBoundingClientRect();
  const width = { minWidth: Math.max(box.width, LIST_MIN_WIDTH_PX), maxWidth: LIST_MAX_WIDTH_PX };
  const roomBelow = window.innerHeight - box.bottom;
  return roomBelow < ROOM_NEEDED_BELOW_PX
    ? { position: "fixed", left: box.left, bottom: window.innerHeight - box.top + LIST_GAP_PX, ...width }
    : { position: "fixed", left: box.left, top: box.bottom + LIST_GAP_PX, ...width };
}

export interface PickerItem {
  key: string;
  content: ReactNode;
  /** A group header shown above the entry. */
  header?: string;
  selected?: boolean;
  choose: () => void;
}

export type PickerDismissal = "escape" | "outside" | "tab" | "enter";

export type PickerFieldProps = Omit<ComponentProps<"input">, "value" | "onChange" | "ref"> & {
  text: string;
  onTextChange: (text: string) => void;
  items: readonly PickerItem[];
  /** Shown in the open list when there are no entries; without it an empty list stays closed. */
  emptyText?: string;
  /** Enter with no entry highlighted; answers whether it was handled (else the list just closes). */
  onEnterUnhighlighted?: () => boolean;
  onDismiss?: (how: PickerDismissal) => void;
  onClear?: () => void;
  inputRef?: Ref<HTMLInputElement>;
  icon?: ReactNode;
  /** Opens the list when the field gets the focus or a press, not only on typing or Down. */
  openOnFocus?: boolean;
  /** Classes of the wrapper. */
  className?: string;
  inputClassName?: string;
};

export function PickerField({
  text,
  onTextChange,
  items,
  emptyText,
  onEnterUnhighlighted,
  onDismiss,
  onClear,
  inputRef,
  icon,
  openOnFocus = false,
  className,
  inputClassName,
  disabled,
  onKeyDown,
  onFocus,
  onClick,
  ...inputProps
}: PickerFieldProps) {
  const [open, setOpenState] = useState(false);
  const [highlight, setHighlight] = useState(-1);
  const [placement, setPlacement] = useState<CSSProperties>({});
  const wrapper = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const listId = useId();
  const listShown = open && !disabled && (items.length > 0 || !!emptyText);

  const setOpen = (next: boolean) => {
    setOpenState(next);
    setHighlight(-1);
  };
  const dismiss = (how: PickerDismissal) => {
    setOpen(false);
    onDismiss?.(how);
  };

  useLayoutEffect(() => {
    if (!listShown || !wrapper.current) return;
    let frame = 0;
    const follow = () => {
      if (wrapper.current) setPlacement(floatingListPlacement(wrapper.current));
      frame = requestAnimationFrame(follow);
    };
    follow();
    return () => cancelAnimationFrame(frame);
  }, [listShown]);

  // The latest dismissal handler, so the listener below is not re-added on every keystroke.
  const dismissRef = useRef(dismiss);
  dismissRef.current = dismiss;
  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!wrapper.current?.contains(target) && !list.current?.contains(target)) dismissRef.current("outside");
    };
    document.addEventListener("pointerdown", closeOutside);
    return () => document.removeEventListener("pointerdown", closeOutside);
  }, [open]);

  useEffect(() => {
    if (highlight >= 0) list.current?.querySelector(`[data-index="${highlight}"]`)?.scrollIntoView({ block: "nearest" });
  }, [highlight]);

  const choose = (item: PickerItem) => {
    setOpen(false);
    item.choose();
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented) return;
    const last = items.length - 1;
    switch (event.key) {
      case "Escape":
        if (open) event.preventDefault();
        if (open) event.stopPropagation();
        dismiss("escape");
        break;
      case "ArrowDown":
        event.preventDefault();
        if (!open) {
          setOpenState(true);
          setHighlight(items.length > 0 ? 0 : -1);
        } else setHighlight((current) => Math.min(current + 1, last));
        break;
      case "ArrowUp":
        event.preventDefault();
        if (!open) {
          setOpenState(true);
          setHighlight(last);
        } else setHighlight((current) => Math.max(current - 1, 0));
        break;
      case "Home":
      case "End":
        if (!open || items.length === 0) return;
        event.preventDefault();
        setHighlight(event.key === "Home" ? 0 : last);
        break;
      case "Tab":
        if (open) dismiss("tab");
        break;
      case "Enter":
        event.preventDefault();
        if (open && highlight >= 0 && items[highlight]) choose(items[highlight]);
        else if (!onEnterUnhighlighted?.()) dismiss("enter");
        else setOpen(false);
        break;
    }
  };

  return (
    <div ref={wrapper} className={cn("relative", className)} data-slot="picker-field">
      {icon && <span className="pointer-events-none absolute top-1/2 left-2.5 -translate-y-1/2 text-muted-foreground">{icon}</span>}
      <Input
        data-slot="picker-field-input"
        {...inputProps}
        ref={inputRef}
        role="combobox"
        aria-expanded={listShown}
        aria-controls={listShown ? listId : undefined}
        aria-autocomplete="list"
        aria-activedescendant={listShown && highlight >= 0 ? `${listId}-${highlight}` : undefined}
        autoComplete="off"
        disabled={disabled}
        value={text}
        className={cn(icon && "pl-8", onClear && text && "pr-8", inputClassName)}
        onChange={(event) => {
          setOpenState(true);
          setHighlight(-1);
          onTextChange(event.target.value);
        }}
        onFocus={(event) => {
          onFocus?.(event);
          if (openOnFocus) setOpenState(true);
        }}
        onClick={(event) => {
          onClick?.(event);
          if (openOnFocus) setOpenState(true);
        }}
        onKeyDown={handleKeyDown}
      />
      {onClear && text && !disabled && (
        <button
          type="button"
          aria-label="Clear"
          className="absolute top-1/2 right-2 -translate-y-1/2 rounded-sm p-0.5 text-muted-foreground hover:text-foreground"
          onClick={() => {
            setOpen(false);
            onClear();
          }}
        >
          <XIcon className="size-4" />
        </button>
      )}
      {listShown &&
        createPortal(
          <div
            ref={list}
            id={listId}
            role="listbox"
            data-slot="picker-list"
            style={{ ...placement, maxHeight: LIST_MAX_HEIGHT_PX }}
            // A modal dialog turns pointer events off outside itself; this list is part of it.
            className="pointer-events-auto z-50 overflow-y-auto rounded-md border bg-popover p-1 text-sm text-popover-foreground shadow-md"
          >
            {items.length === 0 && <p className="px-2 py-3 text-center text-muted-foreground">{emptyText}</p>}
            {items.map((item, index) => (
              <div key={item.key}>
                {item.header && (
                  <div aria-hidden="true" className="px-2 pt-2 pb-1 text-xs font-semibold text-muted-foreground">
                    {item.header}
                  </div>
                )}
                <div
                  id={`${listId}-${index}`}
                  role="option"
                  aria-selected={index === highlight}
                  data-index={index}
                  data-highlighted={index === highlight || undefined}
                  onPointerDown={(event) => event.preventDefault()}
                  onClick={() => choose(item)}
                  className="flex cursor-pointer items-center gap-2 rounded-sm px-2 py-1.5 data-[highlighted=true]:bg-accent data-[highlighted=true]:text-accent-foreground"
                >
                  {item.content}
                </div>
              </div>
            ))}
          </div>,
          document.body,
        )}
    </div>
  );
}
