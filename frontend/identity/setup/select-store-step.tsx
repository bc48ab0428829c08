"use client";

import Link from "next/link";
import { useId } from "react";
import { Button } from "@/foundation/ui/button";
import { Label } from "@/foundation/ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/foundation/ui/select";
import type { CloudStore } from "@/sync";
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
      <div className="flex flex-col gap-1.5">
        <Label htmlFor={`${id}-store`}>Available Locations</Label>
        <Select value={chosenStoreId} onValueChange={onChoose}>
          <SelectTrigger id={`${id}-store`} className="w-full">
            <SelectValue placeholder="Choose a store..." />
          </SelectTrigger>
          <SelectContent>
            {stores.map((store) => (
              <SelectItem key={String(store.id)} value={String(store.id)}>
                {String(store.name ?? store.id)}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <Button size="lg" disabled={busy || !chosenStoreId} onClick={() => void onInitialize()}>
        Initialize Selected Store
      </Button>
      <Button asChild variant="outline">
        <Link href={setupStepHref("cloud")}>Back to Cloud Login</Link>
      </Button>
    </div>
  );
}
