"use client";

/** The demo store's seeder: asks once, then fills the store and says how it went. */
import { LoaderCircleIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { activeStoreIsEmpty, seedDemoData } from "../demo-data/seed-demo-data";
import { SettingsActionRow, SettingsCard } from "../settings-card";

export function DemoDataCard() {
  const [open, setOpen] = useState(false);
  const [seeding, setSeeding] = useState(false);

  const seed = async () => {
    setSeeding(true);
    try {
      // The confirmation already warned that an occupied store gets a further set.
      const result = await seedDemoData({ force: !(await activeStoreIsEmpty()) });
      if (result.success) toast.success("Demo data loaded", { description: "Products, procurement, sales, customers and expenses have been seeded." });
      else if ("refusal" in result && result.refusal === "not_empty") toast.info("Store already has data, seeding skipped.");
      else toast.error("Failed to seed demo data", { description: "refusal" in result ? result.refusal : result.error });
    } catch (error) {
      toast.error("Failed to seed demo data", { description: error instanceof Error ? error.message : String(error) });
    } finally {
      setSeeding(false);
    }
  };

  return (
    <SettingsCard
      title="Demo Data"
      description="This account is flagged as a demo account. Load a full set of demo products, suppliers, purchase orders, sales, customers and expenses so it's ready to show."
    >
      <SettingsActionRow
        title="Seed Demo Data"
        description="Safe to run on an empty store. Running it again on a store that already has data will ask for confirmation first."
      >
        <Button type="button" disabled={seeding} onClick={() => setOpen(true)}>
          {seeding && <LoaderCircleIcon aria-hidden="true" className="animate-spin" />}
          Seed Demo Data
        </Button>
      </SettingsActionRow>
      <ConfirmDialog
        open={open}
        onOpenChange={setOpen}
        title="Seed Demo Data"
        description="This will create demo products, a supplier, purchase orders, sales, customers and expenses in this store. If the store already has data, this may add to it rather than replacing it."
        confirmLabel="Seed Demo Data"
        variant="default"
        onConfirm={() => void seed()}
      />
    </SettingsCard>
  );
}
