/**
 * Redeeming a reseller sale's commission (paid out to the agent, or kept by the store as a claim)
 * and the total still waiting to be redeemed.
 */
import { transaction, query } from "@/data/db";
import { activeStoreFilter } from "@/data/services/scope";
import { update } from "@/data/writes";
import { AUDIT_ACTIONS } from "@/foundation/audit/audit-actions";

export type CommissionClaimType = "commission" | "store_claim";

export const REDEEM_NOT_ALLOWED_MESSAGE = "Only an admin or the cashier who made this sale can redeem its commission";

/** The columns a redemption writes. */
export interface CommissionRedemption {
  reseller_commission_redeemed: 1;
  reseller_commission_redeemed_amount: number;
  reseller_commission_claim_type: CommissionClaimType;
  reseller_commission_redeemed_at: string;
  reseller_commission_redeemed_by: string | null;
}

type RedeemableSale = {
  id: string;
  user_id: string | null;
  is_reseller_sale: number | null;
  reseller_commission_redeemed: number | null;
  reseller_commission_amount: number | null;
};

/**
 * Marks the sale's commission redeemed, in one transaction. Refused when the sale is gone, is not
 * a reseller sale or was redeemed already, and for a user who is neither an admin (`isAdmin`: holds
 * `manage_staff`) nor the cashier who made the sale.
 */
export async function redeemResellerCommission(
  saleId: string,
  userId: string | null,
  claimType: CommissionClaimType = "commission",
  access: { isAdmin: boolean },
): Promise<CommissionRedemption> {
  return transaction(async (tx) => {
    const [sale] = await tx.query<RedeemableSale>(
      `SELECT id, user_id, is_reseller_sale, reseller_commission_redeemed, reseller_commission_amount
       FROM sales WHERE id = ? AND _deleted = 0`,
      [saleId],
    );
    if (!sale) throw new Error("Sale not found");
    if (!access.isAdmin && (userId === null || sale.user_id !== userId)) throw new Error(REDEEM_NOT_ALLOWED_MESSAGE);
    if (Number(sale.is_reseller_sale) !== 1) throw new Error("This sale has no reseller commission to redeem");
    if (Number(sale.reseller_commission_redeemed) === 1) throw new Error("This commission has already been redeemed");

    const fields: CommissionRedemption = {
      reseller_commission_redeemed: 1,
      reseller_commission_redeemed_amount: claimType === "store_claim" ? 0 : Number(sale.reseller_commission_amount ?? 0) || 0,
      reseller_commission_claim_type: claimType,
      reseller_commission_redeemed_at: new Date().toISOString(),
      reseller_commission_redeemed_by: userId,
    };
    await update("sales", saleId, { ...fields }, { action: AUDIT_ACTIONS.RESELLER_COMMISSION_REDEEMED, tx });
    return fields;
  });
}

export function redemptionMessage(claimType: CommissionClaimType): string {
  return claimType === "store_claim" ? "Markup kept as store profit" : "Commission redeemed";
}

/** The commission of the active store's live reseller sales not yet redeemed. */
export async function getPendingResellerCommissionTotal(): Promise<number> {
  const store = activeStoreFilter("s");
  const [row] = await query<{ total: number | null }>(
    `SELECT COALESCE(SUM(s.reseller_commission_amount), 0) AS total FROM sales s
     WHERE s._deleted = 0 AND s.is_reseller_sale = 1 AND s.reseller_commission_redeemed = 0${store.sql}`,
    store.params,
  );
  return Number(row?.total ?? 0) || 0;
}
