"use client";

import { CheckIcon, PencilIcon, XIcon } from "lucide-react";
import { useRef, useState, type FocusEvent, type KeyboardEvent, type ReactNode } from "react";
import { Button, Input, SearchableInput } from "@/foundation/ui";

export interface InlineCellEditorProps {
  /** What the cell shows when it is not being edited. */
  children: ReactNode;
  /** Names the field and its pencil ("Edit stock of AMOXIL"). */
  label: string;
  editing: boolean;
  onEditingChange: (editing: boolean) => void;
  initial: string;
  onSave: (text: string) => void;
  /** Leaving the field saves unless this is off (then only Enter or the tick do). */
  saveOnLeave?: boolean;
  /** Suggestions of a text field; a number field without them. */
  options?: readonly string[];
  inputMode?: "decimal" | "numeric";
}

/** A catalog cell with a pencil that turns it into a field with a tick and a cross. */
export function InlineCellEditor({ children, label, editing, onEditingChange, initial, onSave, saveOnLeave = true, options, inputMode }: InlineCellEditorProps) {
  const [text, setText] = useState(initial);
  const box = useRef<HTMLDivElement>(null);

  const open = () => {
    setText(initial);
    onEditingChange(true);
  };
  const save = () => {
    onEditingChange(false);
    onSave(text);
  };
  const cancel = () => onEditingChange(false);
  const keys = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      save();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      cancel();
    }
  };
  const leave = (event: FocusEvent<HTMLDivElement>) => {
    // Focus moving to the tick or the cross is not leaving, and neither is the list redrawing the
    // row (the field is then taken out of the page while it has the focus).
    if (!box.current?.isConnected || !event.currentTarget.isConnected) return;
    if (box.current.contains(event.relatedTarget as Node | null)) return;
    if (saveOnLeave) save();
    else cancel();
  };

  if (!editing) {
    return (
      <div className="group/cell inline-flex items-center justify-end gap-1">
        {children}
        <Button
          variant="ghost"
          size="icon"
          aria-label={label}
          className="size-7 opacity-0 group-hover:opacity-100 focus-visible:opacity-100 pointer-coarse:opacity-100"
          onClick={(event) => {
            event.stopPropagation();
            open();
          }}
        >
          <PencilIcon className="size-3.5" />
        </Button>
      </div>
    );
  }

  const fieldProps = { "aria-label": label, autoFocus: true, className: "h-8 w-28" };
  return (
    <div ref={box} className="inline-flex items-center gap-1" onClick={(event) => event.stopPropagation()} onBlur={leave}>
      {options ? (
        <SearchableInput {...fieldProps} options={options} value={text} onValueChange={setText} onKeyDown={keys} />
      ) : (
        <Input {...fieldProps} inputMode={inputMode} value={text} onChange={(event) => setText(event.target.value)} onKeyDown={keys} />
      )}
      <Button variant="ghost" size="icon" className="size-7" aria-label="Save" onClick={save}>
        <CheckIcon className="size-4" />
      </Button>
      <Button variant="ghost" size="icon" className="size-7" aria-label="Cancel" onClick={cancel}>
        <XIcon className="size-4" />
      </Button>
    </div>
  );
}
