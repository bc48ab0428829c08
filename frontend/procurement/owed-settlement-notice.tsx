"use client";

import { PackageCheckIcon } from "lucide-react";
import { useMemo } from "react";
import { Alert, AlertDescription, AlertTitle } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { useDisplayName } from "@/identity/store/display-case";
import { describeOwedSettlement } from "@/pos/stock-wording";
import { useOutstandingBackorders } from "@/stock";

export interface DeliveredUnits {
  productId: string;
  baseUnits: number;
}

/** Which products of a delivery go first to sales that sold them before they were in stock. */
export function OwedSettlementNotice({ lines }: { lines: readonly DeliveredUnits[] }) {
  const byProduct = useMemo(() => {
    const units = new Map<string, number>();
    for (const line of lines) units.set(line.productId, (units.get(line.productId) ?? 0) + line.baseUnits);
    return units;
  }, [lines]);
  const productIds = useMemo(() => [...byProduct.keys()], [byProduct]);
  const outstanding = useOutstandingBackorders(productIds);
  const canSeeQuantities = useHasPermission("view_stock_quantities");
  const displayName = useDisplayName();
  const settled = outstanding.filter((owed) => owed.outstanding > 0 && (byProduct.get(owed.productId) ?? 0) > 0);
  if (settled.length === 0) return null;
  return (
    <Alert data-slot="owed-settlement-notice">
      <PackageCheckIcon />
      <AlertTitle>Some of this delivery was already sold</AlertTitle>
      <AlertDescription>
        <ul className="grid gap-0.5">
          {settled.map((owed) => (
            <li key={owed.productId}>
              {`${displayName(owed.productName)}: ${describeOwedSettlement(owed.outstanding, byProduct.get(owed.productId) ?? 0, canSeeQuantities)}`}
            </li>
          ))}
        </ul>
        <p>Those sales are re-costed at this delivery&apos;s cost, so profit already reported for the days they were sold will change.</p>
      </AlertDescription>
    </Alert>
  );
}
