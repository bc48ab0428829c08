// A page of the receive panel, bundled only for the browser tests until the procurement page hosts
// it in its order panel: the frame's services (database, session, store) and a PIN sign-in, then the
// panel over the order named by `window.receivePage.show`, back to a stand-in of the order's details.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { execute, query } from "../../../frontend/data/db";
import { queryKeys } from "../../../frontend/foundation/query/query-keys";
import { hashPin } from "../../../frontend/identity";
import { getPurchaseOrderById } from "../../../frontend/procurement/purchase-order-reads";
import { ReceiveGoodsPanel } from "../../../frontend/procurement/receive-goods-panel";
import { connectStockLedger } from "../../../frontend/stock";
import { mountSignedIn } from "../../lib/pin-sign-in";

declare global {
  interface Window {
    receivePage: {
      execute: typeof execute;
      query: typeof query;
      hashPin: typeof hashPin;
      show?: (orderId: string) => void;
    };
  }
}
window.receivePage = { execute, query, hashPin };
// The application's frame connects the ledger; this page stands in for it.
connectStockLedger();

function Receiving() {
  const [orderId, setOrderId] = useState<string | null>(null);
  const [receivingOpen, setReceivingOpen] = useState(false);
  useEffect(() => {
    window.receivePage.show = (id) => {
      setOrderId(id);
      setReceivingOpen(true);
    };
  }, []);
  const order = useQuery({ ...queryKeys.purchaseOrders.detail(orderId ?? ""), queryFn: () => getPurchaseOrderById(orderId ?? ""), enabled: orderId !== null });
  return (
    <main data-testid="signed-in" className="mx-auto max-w-5xl p-4">
      {receivingOpen && order.data ? (
        <ReceiveGoodsPanel order={order.data} onClose={() => setReceivingOpen(false)} onReceived={() => setReceivingOpen(false)} />
      ) : (
        <p>{order.data ? `Order details: ${order.data.status}` : "No order shown"}</p>
      )}
    </main>
  );
}

mountSignedIn(Receiving);
