"use client";

/** The redemption as the sale details' reseller panel runs it, with its messages. */
import { useMutation } from "@tanstack/react-query";
import { toast } from "sonner";
import { redeemResellerCommission, redemptionMessage, type CommissionClaimType } from "./reseller-commission";

export interface RedeemCommissionVariables {
  saleId: string;
  userId: string | null;
  claimType?: CommissionClaimType;
}

/** `isAdmin`: the signed-in user holds `manage_staff`. */
export function useRedeemResellerCommissionMutation({ isAdmin }: { isAdmin: boolean }) {
  return useMutation({
    mutationFn: ({ saleId, userId, claimType = "commission" }: RedeemCommissionVariables) =>
      redeemResellerCommission(saleId, userId, claimType, { isAdmin }),
    onSuccess: (_fields, { claimType = "commission" }) => {
      toast.success(redemptionMessage(claimType));
    },
    onError: (error) => {
      toast.error(error instanceof Error && error.message ? error.message : "Failed to redeem commission");
    },
  });
}
