"use client";

import { GlobeIcon } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { pluralize } from "@/foundation/format/helpers";
import { Button, ConfirmDialog, DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuTrigger, errorDescription } from "@/foundation/ui";
import { setProductsShowOnline } from "./storefront-visibility";

export interface OnlineVisibilityMenuProps {
  filteredIds: readonly string[] | null;
  onChanged: () => void;
}

const REFRESH_NOTE = "Your storefront page refreshes within about 15 minutes.";

/** Shows or hides the catalog (or the listed products) on the store's public storefront. */
export function OnlineVisibilityMenu({ filteredIds, onChanged }: OnlineVisibilityMenuProps) {
  const [asking, setAsking] = useState<boolean | null>(null);
  const scope = filteredIds ? `the ${filteredIds.length} ${pluralize(filteredIds.length, "product")} currently shown` : "every product in this store";

  const apply = async (show: boolean) => {
    try {
      const changed = await setProductsShowOnline(show, filteredIds ?? undefined);
      setAsking(null);
      if (changed === 0) {
        toast.success(show ? "Those products were already shown online" : "Those products were already hidden");
        return;
      }
      const products = `${changed} ${pluralize(changed, "product")}`;
      toast.success(show ? `${products} now shown in your online store` : `${products} hidden from your online store`);
      onChanged();
    } catch (error) {
      setAsking(null);
      toast.error(errorDescription(error) ?? "Couldn't update those products");
    }
  };

  return (
    <>
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="outline">
            <GlobeIcon />
            Online
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          {filteredIds && <DropdownMenuLabel className="text-xs font-normal">Filter active: applies to {filteredIds.length} shown {pluralize(filteredIds.length, "product")}</DropdownMenuLabel>}
          <DropdownMenuItem onSelect={() => setAsking(true)}>Show online</DropdownMenuItem>
          <DropdownMenuItem onSelect={() => setAsking(false)}>Hide online</DropdownMenuItem>
        </DropdownMenuContent>
      </DropdownMenu>
      <ConfirmDialog
        open={asking !== null}
        onOpenChange={(open) => !open && setAsking(null)}
        title={asking ? "Show these products online?" : "Hide these products online?"}
        description={
          asking
            ? `This publishes ${scope} on your public storefront, with their current prices. ${REFRESH_NOTE}`
            : `This removes ${scope} from your public storefront. ${REFRESH_NOTE}`
        }
        variant="default"
        confirmLabel={asking ? "Show online" : "Hide online"}
        onConfirm={() => apply(asking === true)}
      />
    </>
  );
}
