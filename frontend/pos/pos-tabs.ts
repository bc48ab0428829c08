/** The checkout screen's tabs, kept in the address as `tab`. */
export type PosTab = "products" | "services" | "history";

/**
 * The tab to show for the address's `tab`: products unless it names another; the history tab only
 * for a user who may view the sales history.
 */
export function resolvePosTab(value: string | null | undefined, canViewHistory: boolean): PosTab {
  if (value === "services") return "services";
  if (value === "history" && canViewHistory) return "history";
  return "products";
}
