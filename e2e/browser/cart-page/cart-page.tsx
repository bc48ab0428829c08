// A bare page around the till's cart, bundled only for the browser tests: it mounts usePOSCart
// with a fixed product list and the settings named in the address, shows the cart's state, the
// reseller picker, each line's price and sourcing chip and the sourcing dialog, and hands the
// cart's operations to the test through `window.cart`. With `panels=1` it also shows the sale
// details' reseller panel for an open and a redeemed commission.
import { QueryClientProvider } from "@tanstack/react-query";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import type { CartLine, CartProduct } from "../../../frontend/pos/cart-types";
import { CartLinePrice } from "../../../frontend/pos/cart-line-price";
import { createQueryClient } from "../../../frontend/foundation/query/query-client";
import { ResellerCommissionPanel } from "../../../frontend/pos/reseller-commission-panel";
import { ResellerSalePicker } from "../../../frontend/pos/reseller-sale-picker";
import { handleSpotSourceConfirm, type SpotSourcingSubject } from "../../../frontend/pos/spot-sourcing";
import { SpotSourcingChip } from "../../../frontend/pos/spot-sourcing-chip";
import { SpotSourcingDialog } from "../../../frontend/pos/spot-sourcing-dialog";
import { DEFAULT_TILL_SETTINGS, TillSettingsProvider } from "../../../frontend/pos/till-settings";
import { usePOSCart } from "../../../frontend/pos/use-pos-cart";

const PRODUCTS: CartProduct[] = [
  { id: "p-amox", name: "amoxicillin 500mg", unit_price: 600, cost_price: 420, stock: 3, reorder_level: 5 },
  { id: "p-zinc", name: "zinc tablets", unit_price: 400, cost_price: 250, stock: 40, reorder_level: 10 },
  { id: "p-ors", name: "oral rehydration salts", unit_price: 1000, cost_price: 800, stock: 0, reorder_level: 10 },
];

const params = new URLSearchParams(window.location.search);
const settings = {
  ...DEFAULT_TILL_SETTINGS,
  vatRate: 7.5,
  allowSaleWithoutStock: params.get("oversell") === "1",
  canSeeQuantities: params.get("quantities") !== "0",
  markupSalesEnabled: params.get("markup") === "1",
  canOverridePrice: params.get("override") === "1",
};

declare global {
  interface Window {
    cart: ReturnType<typeof usePOSCart>;
    products: CartProduct[];
    openSpotSourcing: (productId: string) => void;
  }
}

function CartProbe() {
  const cart = usePOSCart(PRODUCTS);
  const [sourcing, setSourcing] = useState<SpotSourcingSubject | null>(null);
  const [searchText, setSearchText] = useState("");
  window.cart = cart;
  window.products = PRODUCTS;
  window.openSpotSourcing = (productId) => setSourcing({ product: PRODUCTS.find((product) => product.id === productId)! });
  const { subtotal, calculatedDiscount, tax, total, cart: lines, discount, discountType, redeemedOption, isResellerSale, markupType } = cart;
  const view = { lines, discount, discountType, redeemedOption, isResellerSale, markupType, subtotal, calculatedDiscount, tax, total };
  const sourcedLine = sourcing?.line ?? null;

  return (
    <main className="grid max-w-md gap-3 p-4">
      <h1 className="text-lg font-semibold">Cart</h1>
      <ResellerSalePicker
        hasLines={lines.length > 0}
        enabled={settings.markupSalesEnabled}
        isResellerSale={isResellerSale}
        markupType={markupType}
        setIsResellerSale={cart.setIsResellerSale}
        setMarkupType={cart.setMarkupType}
      />
      <ul className="grid gap-2">
        {lines.map((line: CartLine) => (
          <li key={line.id} data-testid={`line-${line.id}`} className="grid gap-1 rounded-md border p-2">
            <span className="font-medium">{line.name}</span>
            <CartLinePrice
              lineId={line.id}
              unitPrice={line.unit_price}
              listPrice={line.original_unit_price}
              isResellerSale={isResellerSale}
              canOverridePrice={settings.canOverridePrice}
              updateUnitPrice={cart.updateUnitPrice}
            />
            <SpotSourcingChip line={line} isPrescriptionLocked={false} onOpen={(chosen) => setSourcing({ line: chosen })} />
          </li>
        ))}
      </ul>
      <SpotSourcingDialog
        subject={sourcing}
        open={sourcing !== null}
        onOpenChange={(open) => !open && setSourcing(null)}
        onConfirm={({ config, split, quantity, price }) => {
          if (sourcedLine) cart.updateSpotSourcing(sourcedLine.id, config, split);
          else if (sourcing?.product) handleSpotSourceConfirm(sourcing.product, config, quantity, price, { addToCart: cart.addToCart, searchText, setSearchText });
        }}
        onRevert={() => sourcedLine && cart.updateSpotSourcing(sourcedLine.id, null)}
      />
      <pre data-testid="cart-state" className="text-xs whitespace-pre-wrap">
        {JSON.stringify(view)}
      </pre>
    </main>
  );
}

const OPEN_COMMISSION = { id: "s-1", user_id: "u-1", is_reseller_sale: 1, markup_type: "reseller", reseller_markup_amount: 100 };
const REDEEMED_COMMISSION = {
  ...OPEN_COMMISSION,
  id: "s-2",
  markup_type: "store",
  reseller_commission_redeemed: 1,
  reseller_commission_claim_type: "store_claim",
  reseller_commission_redeemed_amount: 0,
  reseller_commission_redeemed_at: "2026-03-04T10:00:00.000Z",
};

createRoot(document.getElementById("root")!).render(
  <QueryClientProvider client={createQueryClient()}>
    <TillSettingsProvider settings={settings}>
      <CartProbe />
      {params.get("panels") === "1" && (
        <div className="grid max-w-md gap-3 p-4">
          <ResellerCommissionPanel sale={OPEN_COMMISSION} userId="u-1" isAdmin={false} />
          <ResellerCommissionPanel sale={REDEEMED_COMMISSION} userId="u-2" isAdmin />
        </div>
      )}
      <Toaster />
    </TillSettingsProvider>
  </QueryClientProvider>,
);
