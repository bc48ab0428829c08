"use client";

import { useQueryClient } from "@tanstack/react-query";
import { PencilIcon, PlusIcon, Trash2Icon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { queryKeys } from "@/foundation/query/query-keys";
import { Button, ConfirmDialog, Label, ResponsiveModal, SearchableInput, SearchInput } from "@/foundation/ui";
import { useDisplayName, useStore } from "@/identity";
import { createCategory, deleteCategory, renameCategory, type CategoryEntry } from "./categories";
import { getCategoryIcon } from "./category-icon";
import { FORM_SUGGESTIONS, suggestionSetFor } from "./suggestions";
import { useCategoryList } from "./use-catalog-queries";

const productsText = (count: number) => `${count} ${count === 1 ? "product" : "products"}`;

/** The suggestion categories the store does not have yet; a renamed category keeps its own name offered. */
export function categorySuggestions(all: readonly string[], existing: readonly CategoryEntry[], renaming: CategoryEntry | null): string[] {
  const taken = new Set(existing.filter((c) => c.id !== renaming?.id).map((c) => c.name.toLowerCase()));
  return all.filter((name) => !taken.has(name.toLowerCase()));
}

interface CategoryDialogProps {
  /** Open for a new category (null) or for renaming one. */
  editing: { category: CategoryEntry | null } | null;
  suggestions: readonly string[];
  onClose: () => void;
  onSaved: () => Promise<unknown>;
}

function CategoryDialog({ editing, suggestions, onClose, onSaved }: CategoryDialogProps) {
  const renaming = editing?.category ?? null;
  const [name, setName] = useState("");
  const [saving, setSaving] = useState(false);
  const [shownFor, setShownFor] = useState<CategoryDialogProps["editing"]>(null);
  if (shownFor !== editing) {
    setShownFor(editing);
    setName(renaming?.name ?? "");
  }

  const commit = async (text: string) => {
    const trimmed = text.trim();
    if (trimmed === "" || saving) return;
    setSaving(true);
    try {
      if (renaming) await renameCategory(renaming.id, trimmed);
      else await createCategory(trimmed);
      await onSaved();
      onClose();
    } catch (error) {
      console.error("Category save failed", error);
      toast.error(renaming ? "Failed to rename category" : "Failed to add category");
    } finally {
      setSaving(false);
    }
  };

  return (
    <ResponsiveModal
      open={editing !== null}
      onOpenChange={(open) => !open && !saving && onClose()}
      title={renaming ? "Rename Category" : "New Category"}
      description={renaming ? "Update this category's name." : "Pick a suggestion or type your own."}
      footer={
        <>
          <Button variant="outline" disabled={saving} onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={saving || name.trim() === ""} onClick={() => void commit(name)}>
            {renaming ? "Save" : "Add"}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-2 px-0.5 pb-1">
        <Label htmlFor="category-name">Category name</Label>
        <SearchableInput
          id="category-name"
          autoFocus
          options={suggestions}
          value={name}
          onValueChange={setName}
          onCommit={(value) => void commit(value)}
          placeholder="e.g. Drugs"
          autoComplete="off"
        />
      </div>
    </ResponsiveModal>
  );
}

/** The store's categories with add, rename and delete: the content of the categories settings section. */
export function CategorySettings() {
  const { storeType } = useStore();
  const displayName = useDisplayName();
  const client = useQueryClient();
  const { data: categories = [], isLoading } = useCategoryList();
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<{ category: CategoryEntry | null } | null>(null);
  const [confirming, setConfirming] = useState<CategoryEntry | null>(null);

  const refresh = () => client.invalidateQueries({ queryKey: queryKeys.categories.list().queryKey.slice(0, 1) });
  const needle = search.trim().toLowerCase();
  const shown = categories.filter((c) => c.name.toLowerCase().includes(needle));
  const suggestions = categorySuggestions(FORM_SUGGESTIONS[suggestionSetFor(storeType)].categories, categories, editing?.category ?? null);

  const remove = async (category: CategoryEntry) => {
    try {
      await deleteCategory(category.id);
      await refresh();
    } catch (error) {
      console.error("Category delete failed", error);
      toast.error("Failed to delete category");
      throw error;
    }
  };
  const askOrRemove = (category: CategoryEntry) => {
    if (Number(category.productCount) > 0) setConfirming(category);
    else void remove(category).catch(() => undefined);
  };

  let list;
  if (isLoading) list = <p className="py-6 text-center text-sm text-muted-foreground">Loading...</p>;
  else if (categories.length === 0)
    list = (
      <div className="py-6 text-center">
        <p className="font-medium">No categories yet</p>
        <p className="text-sm text-muted-foreground">Add your first one above.</p>
      </div>
    );
  else if (shown.length === 0) list = <p className="py-6 text-center text-sm text-muted-foreground">No categories match &quot;{search.trim()}&quot;.</p>;
  else
    list = (
      <ul className="grid gap-2 sm:grid-cols-2 lg:grid-cols-3">
        {shown.map((category) => {
          const Icon = getCategoryIcon(category.name);
          const name = displayName(category.name);
          return (
            <li key={category.id} data-slot="category-card" className="flex items-center gap-3 rounded-lg border p-3">
              <span className="flex size-9 shrink-0 items-center justify-center rounded-md bg-muted">
                <Icon className="size-5" aria-hidden />
              </span>
              <div className="min-w-0 flex-1">
                <p className="truncate font-medium">{name}</p>
                <p className="text-xs text-muted-foreground">{productsText(Number(category.productCount))}</p>
              </div>
              <Button variant="ghost" size="icon" aria-label={`Rename ${name}`} onClick={() => setEditing({ category })}>
                <PencilIcon />
              </Button>
              <Button variant="ghost" size="icon" aria-label={`Delete ${name}`} onClick={() => askOrRemove(category)}>
                <Trash2Icon />
              </Button>
            </li>
          );
        })}
      </ul>
    );

  return (
    <section className="flex flex-col gap-4" aria-labelledby="category-settings-title" data-slot="category-settings">
      <div>
        <h2 id="category-settings-title" className="text-lg font-semibold">
          Categories
        </h2>
        <p className="text-sm text-muted-foreground">Categories used across your catalog, inventory filters, and stock audits.</p>
      </div>
      <div className="flex items-center gap-2">
        <SearchInput className="flex-1" value={search} onChange={setSearch} placeholder="Search categories..." />
        <Button size="icon" aria-label="New category" onClick={() => setEditing({ category: null })}>
          <PlusIcon />
        </Button>
      </div>
      {list}
      <CategoryDialog editing={editing} suggestions={suggestions} onClose={() => setEditing(null)} onSaved={refresh} />
      <ConfirmDialog
        open={confirming !== null}
        onOpenChange={(open) => !open && setConfirming(null)}
        title="Delete category?"
        description={
          confirming
            ? `${productsText(Number(confirming.productCount))} still use "${displayName(confirming.name)}". Deleting it won't remove or reassign those products, they'll show as Uncategorized until you give them a new category.`
            : undefined
        }
        confirmLabel="Delete anyway"
        onConfirm={() => (confirming ? remove(confirming) : undefined)}
      />
    </section>
  );
}
