// A bare page around the till's cart, bundled only for the browser tests: it mounts usePOSCart
// with a fixed product list and the settings named in the address, shows the cart's state and
// hands the cart's operations to the test through `window.cart`.
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import type { CartProduct } from "../../../frontend/pos/cart-types";
import { DEFAULT_TILL_SETTINGS, TillSettingsProvider } from "../../../frontend/pos/till-settings";
import { usePOSCart } from "../../../frontend/pos/use-pos-cart";

const PRODUCTS: CartProduct[] = [
  { id: "p-amox", name: "amoxicillin 500mg", unit_price: 600, cost_price: 420, stock: 3, reorder_level: 5 },
  { id: "p-zinc", name: "zinc tablets", unit_price: 400, cost_price: 250, stock: 40, reorder_level: 10 },
];

const params = new URLSearchParams(window.location.search);
const settings = {
  ...DEFAULT_TILL_SETTINGS,
  vatRate: 7.5,
  allowSaleWithoutStock: params.get("oversell") === "1",
  canSeeQuantities: params.get("quantities") !== "0",
};

declare global {
  interface Window {
    cart: ReturnType<typeof usePOSCart>;
    products: CartProduct[];
  }
}

function CartProbe() {
  const cart = usePOSCart(PRODUCTS);
  window.cart = cart;
  window.products = PRODUCTS;
  const { subtotal, calculatedDiscount, tax, total, cart: lines, discount, discountType, redeemedOption, isResellerSale, markupType } = cart;
  const view = { lines, discount, discountType, redeemedOption, isResellerSale, markupType, subtotal, calculatedDiscount, tax, total };
  return <pre data-testid="cart-state">{JSON.stringify(view)}</pre>;
}

createRoot(document.getElementById("root")!).render(
  <TillSettingsProvider settings={settings}>
    <CartProbe />
    <Toaster />
  </TillSettingsProvider>,
);
