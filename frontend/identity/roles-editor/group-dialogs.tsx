"use client";

/** The roles editor's dialogs: a new or copied group, and a rename. */
import { useId, useState, type FormEvent } from "react";
import { Button, Input, Label, ResponsiveModal, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui";
import { STAFF_ROLES } from "../permissions/catalog";
import type { PermissionGroup } from "../permissions/groups";

export type GroupDialogMode = "new" | "copy";

export function GroupDialog({
  mode,
  groups,
  onClose,
  onCreate,
  onCopy,
}: {
  mode: GroupDialogMode | null;
  groups: readonly PermissionGroup[];
  onClose(): void;
  onCreate(name: string, basedOnRole: string): Promise<void>;
  onCopy(sourceId: string, name: string): Promise<void>;
}) {
  const ids = useId();
  const [name, setName] = useState("");
  const [role, setRole] = useState("manager");
  const [source, setSource] = useState("");
  const [busy, setBusy] = useState(false);
  const [shownFor, setShownFor] = useState<GroupDialogMode | null>(null);
  if (mode !== shownFor) {
    setShownFor(mode);
    setName("");
    setRole("manager");
    setSource(groups[0]?.id ?? "");
  }
  const copying = mode === "copy";

  async function submit(event: FormEvent) {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed || (copying && !source)) return;
    setBusy(true);
    try {
      if (copying) await onCopy(source, trimmed);
      else await onCreate(trimmed, role);
      onClose();
    } finally {
      setBusy(false);
    }
  }

  return (
    <ResponsiveModal
      open={mode !== null}
      onOpenChange={(open) => (open ? undefined : onClose())}
      title={copying ? "Copy Group" : "New Group"}
      footer={
        <>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form={`${ids}-form`} disabled={busy || !name.trim()}>
            {copying ? "Copy" : "Create"}
          </Button>
        </>
      }
    >
      <form id={`${ids}-form`} className="grid gap-4 p-1" onSubmit={submit}>
        <div className="grid gap-2">
          <Label htmlFor={`${ids}-name`}>Group name</Label>
          <Input id={`${ids}-name`} value={name} onChange={(event) => setName(event.target.value)} />
        </div>
        <div className="grid gap-2">
          <Label htmlFor={`${ids}-base`}>{copying ? "Copy permissions from" : "Base privilege tier"}</Label>
          <Select value={copying ? source : role} onValueChange={copying ? setSource : setRole}>
            <SelectTrigger id={`${ids}-base`}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {copying
                ? groups.map((group) => (
                    <SelectItem key={group.id} value={group.id}>
                      {group.name}
                    </SelectItem>
                  ))
                : STAFF_ROLES.map((entry) => (
                    <SelectItem key={entry.value} value={entry.value}>
                      {entry.label}
                    </SelectItem>
                  ))}
            </SelectContent>
          </Select>
        </div>
      </form>
    </ResponsiveModal>
  );
}

export function RenameDialog({ group, onClose, onRename }: { group: PermissionGroup | null; onClose(): void; onRename(name: string): Promise<void> }) {
  const ids = useId();
  const [name, setName] = useState("");
  const [shownFor, setShownFor] = useState<string | null>(null);
  if ((group?.id ?? null) !== shownFor) {
    setShownFor(group?.id ?? null);
    setName(group?.name ?? "");
  }
  async function submit(event: FormEvent) {
    event.preventDefault();
    if (!name.trim()) return;
    await onRename(name.trim());
    onClose();
  }
  return (
    <ResponsiveModal
      open={group !== null}
      onOpenChange={(open) => (open ? undefined : onClose())}
      title="Rename group"
      footer={
        <>
          <Button type="button" variant="outline" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit" form={`${ids}-form`} disabled={!name.trim()}>
            Save
          </Button>
        </>
      }
    >
      <form id={`${ids}-form`} className="grid gap-2 p-1" onSubmit={submit}>
        <Label htmlFor={`${ids}-name`}>Group name</Label>
        <Input id={`${ids}-name`} value={name} onChange={(event) => setName(event.target.value)} />
      </form>
    </ResponsiveModal>
  );
}
