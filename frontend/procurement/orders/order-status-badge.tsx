import { Badge } from "@/foundation/ui";
import { PURCHASE_ORDER_STATUS } from "../purchase-order-states";
import { orderStatusLabel } from "./order-view";

const VARIANTS: Record<string, "default" | "secondary" | "outline"> = {
  [PURCHASE_ORDER_STATUS.received]: "default",
  [PURCHASE_ORDER_STATUS.partiallyReceived]: "secondary",
  [PURCHASE_ORDER_STATUS.sent]: "secondary",
};

export function OrderStatusBadge({ status }: { status: string | null }) {
  return (
    <Badge variant={VARIANTS[status ?? ""] ?? "outline"} data-slot="order-status">
      {orderStatusLabel(status)}
    </Badge>
  );
}
