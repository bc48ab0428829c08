"use client";

/**
 * The reseller part of the sale details: the sale's markup and what became of its commission, with
 * the two ways to redeem it while it is open. Shown for a reseller sale to an admin or to the
 * cashier who made the sale; a redemption shows at once.
 */
import { useState } from "react";
import { formatDateToDDMMYYYY } from "@/foundation/format/dates";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { Button } from "@/foundation/ui";
import type { CommissionClaimType, CommissionRedemption } from "./reseller-commission";
import { useRedeemResellerCommissionMutation } from "./use-redeem-reseller-commission";

/** The reseller columns of a `sales` row. */
export interface ResellerSaleFields {
  id: string;
  user_id?: string | null;
  is_reseller_sale?: number | null;
  markup_type?: string | null;
  reseller_markup_amount?: number | null;
  reseller_commission_redeemed?: number | null;
  reseller_commission_redeemed_amount?: number | null;
  reseller_commission_claim_type?: string | null;
  reseller_commission_redeemed_at?: string | null;
  reseller_commission_owed_back?: number | null;
}

export interface ResellerCommissionPanelProps {
  sale: ResellerSaleFields;
  userId: string | null;
  /** The user holds `manage_staff`. */
  isAdmin: boolean;
}

export function ResellerCommissionPanel({ sale, userId, isAdmin }: ResellerCommissionPanelProps) {
  const format = useFormatCurrency();
  const redeem = useRedeemResellerCommissionMutation({ isAdmin });
  const [redeemed, setRedeemed] = useState<CommissionRedemption | null>(null);
  const mayRedeem = isAdmin || (userId !== null && sale.user_id === userId);
  if (Number(sale.is_reseller_sale) !== 1 || !mayRedeem) return null;

  const shown = { ...sale, ...redeemed };
  const markup = Number(shown.reseller_markup_amount ?? 0) || 0;
  const owedBack = Number(shown.reseller_commission_owed_back ?? 0) || 0;
  const run = (claimType: CommissionClaimType) =>
    redeem.mutate({ saleId: sale.id, userId, claimType }, { onSuccess: (fields) => setRedeemed(fields) });

  return (
    <section data-slot="reseller-commission-panel" aria-label="Reseller commission" className="grid gap-2 rounded-md border p-3 text-sm">
      <p>
        {shown.markup_type === "store" ? "Store markup" : "Reseller markup"}: <span className="font-medium">{format(markup)}</span>
      </p>
      {Number(shown.reseller_commission_redeemed) === 1 ? (
        <p className="text-muted-foreground">
          {shown.reseller_commission_claim_type === "store_claim" ? "Store kept markup" : "Commission redeemed"}
          {shown.reseller_commission_redeemed_at ? ` on ${formatDateToDDMMYYYY(shown.reseller_commission_redeemed_at)}` : ""}
          {" · "}
          {format(Number(shown.reseller_commission_redeemed_amount ?? 0) || 0)}
          {owedBack > 0 ? " owed back by the reseller" : ""}
        </p>
      ) : (
        <div className="grid gap-2">
          <p className="text-muted-foreground">Not yet redeemed</p>
          <div className="flex flex-wrap gap-2">
            <Button type="button" size="sm" disabled={redeem.isPending} onClick={() => run("commission")}>
              Redeem Commission
            </Button>
            {markup > 0 && (
              <Button type="button" size="sm" variant="outline" disabled={redeem.isPending} onClick={() => run("store_claim")}>
                Store Claims Markup
              </Button>
            )}
          </div>
        </div>
      )}
    </section>
  );
}
