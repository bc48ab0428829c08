"use client";

import { PlusIcon, XIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { Badge, Button, errorDescription, Input } from "@/foundation/ui";
import { useHasPermission, useStore } from "@/identity";
import { BUILT_IN_UNITS, parseCustomUnits, withUnitAdded, withUnitRemoved } from "./units";

/** The store's own product units beside the built-in list: the content of the product units settings section. */
export function UnitSettings() {
  const { storeProfile, updateStoreProfile } = useStore();
  const canAdd = useHasPermission("manage_staff");
  const [adding, setAdding] = useState(false);
  const [typed, setTyped] = useState("");
  const units = parseCustomUnits(storeProfile?.custom_units);

  const write = async (next: string[]) => {
    try {
      await updateStoreProfile({ custom_units: JSON.stringify(next) });
    } catch (error) {
      console.error("Saving the store's units failed", error);
      toast.error("Failed to save units", { description: errorDescription(error) });
    }
  };

  const save = async () => {
    const next = withUnitAdded(units, typed);
    setTyped("");
    setAdding(false);
    if (next) await write(next);
  };

  return (
    <section className="flex flex-col gap-5" aria-labelledby="unit-settings-title" data-slot="unit-settings">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h2 id="unit-settings-title" className="text-lg font-semibold">
            Product Units
          </h2>
          <p className="text-sm text-muted-foreground">Add custom selling or pack units for your products, on top of the built-in list.</p>
        </div>
        <Button size="icon" variant={adding ? "outline" : "default"} aria-label={adding ? "Close" : "Add a custom unit"} aria-expanded={adding} onClick={() => setAdding(!adding)}>
          {adding ? <XIcon /> : <PlusIcon />}
        </Button>
      </div>
      {adding && (
        <form
          className="flex gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <Input autoFocus aria-label="Unit name" value={typed} onChange={(event) => setTyped(event.target.value)} placeholder="e.g. Carton, Roll, Sachet" />
          <Button type="submit" disabled={typed.trim() === ""}>
            Save
          </Button>
        </form>
      )}
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-medium">Your custom units</h3>
        {units.length > 0 ? (
          <ul className="flex flex-wrap gap-2" aria-label="Your custom units">
            {units.map((unit, index) => (
              <li key={`${unit}-${index}`}>
                <Badge variant="secondary" className="gap-1 py-1 pr-1">
                  {unit}
                  <button
                    type="button"
                    className="rounded-sm p-0.5 hover:bg-background/60 focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
                    aria-label={`Remove ${unit}`}
                    onClick={() => void write(withUnitRemoved(units, unit))}
                  >
                    <XIcon className="size-3" aria-hidden />
                  </button>
                </Badge>
              </li>
            ))}
          </ul>
        ) : (
          <div className="flex items-center gap-3 text-sm text-muted-foreground">
            <span>No custom units added yet</span>
            {canAdd && !adding && (
              <Button size="sm" variant="outline" onClick={() => setAdding(true)}>
                Add Unit
              </Button>
            )}
          </div>
        )}
      </div>
      <div className="flex flex-col gap-2">
        <h3 className="text-sm font-medium">Built-in units</h3>
        <p className="text-sm text-muted-foreground">Always available, no need to add these yourself.</p>
        <ul className="flex flex-wrap gap-2" aria-label="Built-in units">
          {BUILT_IN_UNITS.map((unit) => (
            <li key={unit}>
              <Badge variant="outline">{unit}</Badge>
            </li>
          ))}
        </ul>
      </div>
    </section>
  );
}
