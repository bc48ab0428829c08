"use client";

import Link from "next/link";
import { useId } from "react";
import { Button } from "@/foundation/ui/button";
import type { CloudStore } from "@/sync";
import { ChoiceField } from "./choice-field";
import { setupStepHref } from "./setup-steps";
import { StepHeading } from "./step-heading";

interface SelectStoreStepProps {
  busy: boolean;
  stores: CloudStore[];
  chosenStoreId: string;
  onChoose(storeId: string): void;
  onInitialize(): Promise<void>;
}

/** The account's stores, when it has more than one: which of them this device becomes. */
export function SelectStoreStep({ busy, stores, chosenStoreId, onChoose, onInitialize }: SelectStoreStepProps) {
  const id = useId();
  return (
    <div className="flex flex-col gap-4">
      <StepHeading title="Select Store" description="Choose which store layout/data to initialize on this device" />
      <ChoiceField
        id={`${id}-store`}
        label="Available Locations"
        placeholder="Choose a store..."
        value={chosenStoreId}
        onChange={onChoose}
        options={stores.map((store) => ({ value: String(store.id), label: String(store.name ?? store.id) }))}
      />
      <Button size="lg" disabled={busy || !chosenStoreId} onClick={() => void onInitialize()}>
        Initialize Selected Store
      </Button>
      <Button asChild variant="outline">
        <Link href={setupStepHref("cloud")}>Back to Cloud Login</Link>
      </Button>
    </div>
  );
}
