"use client";

/** The "Roles & Permissions" tab: every key against every group of the store, within the editor's grant scope. */
import { AlertTriangleIcon, ChevronDownIcon, ChevronRightIcon, CopyIcon, InfoIcon, PencilIcon, PlusIcon, RotateCcwIcon, Trash2Icon } from "lucide-react";
import { Fragment, useState } from "react";
import { toast } from "sonner";
import { Badge, Button, Checkbox, ConfirmDialog, HintTooltip } from "@/foundation/ui";
import { ENFORCED_PERMISSION_KEYS, PERMISSION_CATALOG, PERMISSION_CATEGORIES } from "../permissions/catalog";
import type { PermissionGroup } from "../permissions/groups";
import { useHasPermission, useOwnGrantScope, useOwnPermissionGroupId, usePermissionGroups } from "../permissions/use-permissions";
import { GroupDialog, RenameDialog, type GroupDialogMode } from "./group-dialogs";
import { categoryCell, keyLock, LOCK_TITLES, stockQuantityWarning } from "./matrix-rules";

const COMING_SOON_TITLE =
  "This permission is coming in a future update. Your choice is saved now, and will start granting or restricting access as soon as it's available.";

const BY_CATEGORY = PERMISSION_CATEGORIES.map((category) => ({
  category,
  entries: PERMISSION_CATALOG.filter((entry) => entry.category === category),
}));

function Tip({ text, warning = false }: { text: string; warning?: boolean }) {
  const Icon = warning ? AlertTriangleIcon : InfoIcon;
  return (
    <HintTooltip text={text}>
      <button type="button" aria-label={text} className={warning ? "inline-flex text-amber-700 dark:text-amber-400" : "inline-flex text-muted-foreground"}>
        <Icon className="size-3.5" aria-hidden="true" />
      </button>
    </HintTooltip>
  );
}

async function reportFailure(work: Promise<unknown>, fallback: string): Promise<void> {
  try {
    await work;
  } catch (error) {
    toast.error(error instanceof Error && error.message ? error.message : fallback);
  }
}

export function PermissionMatrix() {
  const mayManage = useHasPermission("manage_roles_permissions");
  const scope = useOwnGrantScope();
  const ownGroupId = useOwnPermissionGroupId();
  const editor = usePermissionGroups();
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [dialog, setDialog] = useState<GroupDialogMode | null>(null);
  const [reverting, setReverting] = useState<PermissionGroup | null>(null);
  const [renaming, setRenaming] = useState<PermissionGroup | null>(null);
  const [deleting, setDeleting] = useState<PermissionGroup | null>(null);

  if (!mayManage) return <p className="p-4 text-sm text-muted-foreground">You don&apos;t have permission to manage roles &amp; permissions.</p>;
  const { groups } = editor;

  const toggleKey = (group: PermissionGroup, key: string, on: boolean) => {
    if (keyLock(scope, group, key, ownGroupId)) return;
    void reportFailure(editor.toggle(group.id, key, on), "Failed to update permission");
  };
  const toggleCategory = (group: PermissionGroup, keys: readonly string[]) => {
    const cell = categoryCell(scope, group, keys, ownGroupId);
    void reportFailure(editor.toggleMany(group.id, cell.changeable, cell.turnOn), "Failed to update permissions");
  };
  const flip = (category: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (next.has(category)) next.delete(category);
      else next.add(category);
      return next;
    });

  return (
    <section aria-labelledby="roles-heading" className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h2 id="roles-heading" className="text-lg font-semibold">
          Roles &amp; Permissions
        </h2>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setDialog("copy")} disabled={groups.length === 0}>
            <CopyIcon aria-hidden="true" />
            Copy Group
          </Button>
          <Button onClick={() => setDialog("new")}>
            <PlusIcon aria-hidden="true" />
            New Group
          </Button>
        </div>
      </div>

      <div className="overflow-x-auto rounded-md border" role="region" aria-label="Role permissions table" tabIndex={0}>
        <table className="w-full text-sm" aria-label="Role permissions">
          <thead className="bg-muted/50">
            <tr>
              <th scope="col" className="sticky left-0 min-w-56 bg-muted p-2 text-left">
                Permission
              </th>
              {groups.map((group) => (
                <th key={group.id} scope="col" className="min-w-32 p-2 text-center align-top">
                  <div className="flex flex-col items-center gap-1">
                    <span>{group.name}</span>
                    <div className="flex gap-1">
                      {group.is_default === 1 ? (
                        <Button size="icon" variant="ghost" className="size-7" aria-label={`Revert ${group.name} to default`} title="Revert to default" onClick={() => setReverting(group)}>
                          <RotateCcwIcon aria-hidden="true" />
                        </Button>
                      ) : (
                        <>
                          <Button size="icon" variant="ghost" className="size-7" aria-label={`Rename ${group.name}`} title="Rename group" onClick={() => setRenaming(group)}>
                            <PencilIcon aria-hidden="true" />
                          </Button>
                          <Button size="icon" variant="ghost" className="size-7" aria-label={`Delete ${group.name}`} title="Delete group" onClick={() => setDeleting(group)}>
                            <Trash2Icon aria-hidden="true" />
                          </Button>
                        </>
                      )}
                    </div>
                  </div>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {BY_CATEGORY.map(({ category, entries }) => {
              const keys = entries.map((entry) => entry.key);
              const open = !collapsed.has(category);
              return (
                <Fragment key={category}>
                  <tr className="border-t bg-muted/30">
                    <th scope="rowgroup" className="sticky left-0 bg-muted p-2 text-left">
                      <button type="button" aria-expanded={open} className="inline-flex items-center gap-1 font-semibold" onClick={() => flip(category)}>
                        {open ? <ChevronDownIcon className="size-4" aria-hidden="true" /> : <ChevronRightIcon className="size-4" aria-hidden="true" />}
                        {category} ({keys.length})
                      </button>
                    </th>
                    {groups.map((group) => {
                      const cell = categoryCell(scope, group, keys, ownGroupId);
                      return (
                        <td key={group.id} className="p-2 text-center">
                          <Checkbox
                            aria-label={`${category} for ${group.name}`}
                            checked={cell.checked}
                            disabled={cell.lock !== null}
                            title={cell.lock ? LOCK_TITLES[cell.lock] : undefined}
                            onCheckedChange={() => toggleCategory(group, keys)}
                          />
                        </td>
                      );
                    })}
                  </tr>
                  {open &&
                    entries.map((entry) => (
                      <tr key={entry.key} className="border-t">
                        <th scope="row" className="sticky left-0 bg-background p-2 text-left font-normal">
                          <span className="inline-flex flex-wrap items-center gap-1.5">
                            {entry.label}
                            {!ENFORCED_PERMISSION_KEYS.has(entry.key) && (
                              <Badge variant="outline" title={COMING_SOON_TITLE}>
                                Coming soon
                              </Badge>
                            )}
                            {entry.description && <Tip text={`About ${entry.label}: ${entry.description}`} />}
                          </span>
                        </th>
                        {groups.map((group) => {
                          const lock = keyLock(scope, group, entry.key, ownGroupId);
                          const warning = entry.key === "view_stock_quantities" ? stockQuantityWarning(group) : null;
                          return (
                            <td key={group.id} className="p-2 text-center">
                              <span className="inline-flex items-center gap-1">
                                <Checkbox
                                  aria-label={`${entry.label} for ${group.name}`}
                                  checked={group.permissions.includes(entry.key)}
                                  disabled={lock !== null}
                                  title={lock ? LOCK_TITLES[lock] : undefined}
                                  onCheckedChange={(on) => toggleKey(group, entry.key, on === true)}
                                />
                                {warning && <Tip text={warning} warning />}
                              </span>
                            </td>
                          );
                        })}
                      </tr>
                    ))}
                </Fragment>
              );
            })}
          </tbody>
        </table>
      </div>

      <GroupDialog
        mode={dialog}
        groups={groups}
        onClose={() => setDialog(null)}
        onCreate={(name, role) => reportFailure(editor.createGroup(name, role), "Failed to create group")}
        onCopy={(source, name) => reportFailure(editor.copyGroup(source, name), "Failed to copy group")}
      />
      <RenameDialog
        group={renaming}
        onClose={() => setRenaming(null)}
        onRename={(name) => (renaming ? reportFailure(editor.renameGroup(renaming.id, name), "Failed to rename group") : Promise.resolve())}
      />
      <ConfirmDialog
        open={reverting !== null}
        onOpenChange={(open) => (open ? undefined : setReverting(null))}
        title="Revert to default?"
        description={`This restores ${reverting?.name ?? ""}'s original permission set. Any custom changes will be lost.`}
        confirmLabel="Revert"
        onConfirm={() => (reverting ? reportFailure(editor.revertToDefault(reverting.id), "Failed to revert group") : undefined)}
      />
      <ConfirmDialog
        open={deleting !== null}
        onOpenChange={(open) => (open ? undefined : setDeleting(null))}
        title="Delete group?"
        description={`"${deleting?.name ?? ""}" will be removed. Staff assigned to it must be reassigned first.`}
        confirmLabel="Delete"
        onConfirm={() => (deleting ? reportFailure(editor.deleteGroup(deleting.id), "Failed to delete group") : undefined)}
      />
    </section>
  );
}
