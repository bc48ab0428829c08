/** Shows the cart's messages to the cashier as toasts; a removal carries an "Undo" action. */
import { toast } from "sonner";
import type { CartNotice } from "./cart-rules";

export function showCartNotice(notice: CartNotice, undo?: () => void): void {
  toast[notice.tone](notice.text, undo ? { action: { label: "Undo", onClick: undo } } : undefined);
}
