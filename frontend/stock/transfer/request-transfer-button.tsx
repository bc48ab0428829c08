"use client";

import { ArrowRightLeftIcon } from "lucide-react";
import { useState } from "react";
import { Button } from "@/foundation/ui";
import { useHasPermission, useStore } from "@/identity";
import { TransferStockDialog } from "./transfer-stock-dialog";

const LABEL = "Request stock from another store";

/**
 * The till's transfer button: for staff who sell and may request transfers, when they manage staff
 * or the store lets staff request them, and the device holds more than one store.
 */
export function RequestTransferButton() {
  const { storeProfile, availableStores } = useStore();
  const mayRequest = useHasPermission(["process_sales", "request_stock_transfers"], "all");
  const managesStaff = useHasPermission("manage_staff");
  const [open, setOpen] = useState(false);
  const staffMayRequest = Number(storeProfile?.staff_can_request_transfers ?? 0) === 1;
  if (!mayRequest || !(managesStaff || staffMayRequest) || availableStores.length <= 1) return null;
  return (
    <>
      <Button type="button" variant="outline" size="icon" aria-label={LABEL} title={LABEL} onClick={() => setOpen(true)}>
        <ArrowRightLeftIcon aria-hidden="true" />
      </Button>
      <TransferStockDialog open={open} onOpenChange={setOpen} />
    </>
  );
}
