// Audit actions that screens write besides the generic INSERT, UPDATE and DELETE of record writes.

export const AUDIT_ACTIONS = {
  LOGIN: "LOGIN",
  LOGOUT: "LOGOUT",
  LOGIN_FAILED: "LOGIN_FAILED",
  PIN_CHANGED: "PIN_CHANGED",
  SALE_RETURN: "SALE_RETURN",
  STOCK_ADJUSTMENT: "STOCK_ADJUSTMENT",
  STOCK_EXPIRED: "STOCK_EXPIRED",
  STOCK_DAMAGED: "STOCK_DAMAGED",
  RECEIVE_PO: "RECEIVE_PO",
  BATCH_COST_CORRECTED: "BATCH_COST_CORRECTED",
  RESELLER_COMMISSION_REDEEMED: "RESELLER_COMMISSION_REDEEMED",
  FACTORY_RESET: "FACTORY_RESET",
} as const;

export type AuditAction = (typeof AUDIT_ACTIONS)[keyof typeof AUDIT_ACTIONS];

/** Repeats of a dedupable action fold into one row with an occurrence count. */
export function isDedupableAuditAction(action: string): boolean {
  return action === AUDIT_ACTIONS.LOGIN_FAILED;
}
