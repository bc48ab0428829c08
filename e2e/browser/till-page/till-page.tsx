// A page around the till's front, bundled only for the browser tests, until the checkout screen
// hosts it: the frame's services (database, session, store), a PIN sign-in form, a search field,
// the product browser and services panel over the database's product list, the scanner and key
// listeners, the cart, a customer choice, Charge and the payment dialog writing through the
// checkout's `handlePayment`. The test seeds the database through `window.tillPage` and reads the
// codes the scanner listener looked up from `window.tillPage.scans`.
import { useQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useRef, useState } from "react";
import { getAllCustomers } from "../../../frontend/customers";
import { getProductsWithStock } from "../../../frontend/catalog";
import { CameraScannerDialog } from "../../../frontend/catalog/camera-scanner/camera-scanner-dialog";
import { execute, query } from "../../../frontend/data/db";
import { insert } from "../../../frontend/data/writes";
import { formatCurrency } from "../../../frontend/foundation/format/currency";
import { queryKeys } from "../../../frontend/foundation/query/query-keys";
import { Button, Input, TooltipProvider } from "../../../frontend/foundation/ui";
import { hashPin, useAuth, useStore } from "../../../frontend/identity";
import type { CartProduct } from "../../../frontend/pos/cart-types";
import { PaymentDialog } from "../../../frontend/pos/payment-dialog";
import { ProductBrowser } from "../../../frontend/pos/product-browser";
import { ServicesPanel } from "../../../frontend/pos/services-panel";
import { useBarcodeWedge } from "../../../frontend/pos/use-barcode-wedge";
import { usePosKeyboardShortcuts } from "../../../frontend/pos/use-pos-keyboard-shortcuts";
import { usePosScanning } from "../../../frontend/pos/use-pos-scanning";
import { displayName, StoreTillSettingsProvider, useTillSettings } from "../../../frontend/pos/till-settings";
import { useEnabledPaymentMethods, usePaymentAccounts } from "../../../frontend/pos/use-payment-setup";
import { usePOSCart } from "../../../frontend/pos/use-pos-cart";
import { usePosCheckout, type CheckoutCustomer } from "../../../frontend/pos/use-pos-checkout";
import { connectStockLedger } from "../../../frontend/stock";
import { PinSignIn, mountWithSession } from "../../lib/pin-sign-in";

connectStockLedger();

declare global {
  interface Window {
    tillPage: { execute: typeof execute; query: typeof query; insert: typeof insert; hashPin: typeof hashPin; scans: string[] };
  }
}
window.tillPage = { execute, query, insert, hashPin, scans: [] };

function Till() {
  const { activeStoreId, storeProfile } = useStore();
  const settings = useTillSettings();
  const products = useQuery({ ...queryKeys.pos.products(), queryFn: getProductsWithStock });
  const customers = useQuery({ ...queryKeys.customers.posList(), queryFn: getAllCustomers });
  const productList = useMemo(() => products.data ?? [], [products.data]);
  const cart = usePOSCart(productList);
  const [customer, setCustomer] = useState<CheckoutCustomer | null>(null);
  const checkout = usePosCheckout(cart, {
    customer,
    clearCustomer: () => setCustomer(null),
    prescription: null,
    clearPrescription: () => {},
  });
  const accounts = usePaymentAccounts(activeStoreId);
  const enabledMethods = useEnabledPaymentMethods();
  const currency = typeof storeProfile?.currency === "string" ? storeProfile.currency : null;
  const [searchText, setSearchText] = useState("");
  const [tab, setTab] = useState<"products" | "services">("products");
  const [clearAsked, setClearAsked] = useState(false);
  const [buttonPresses, setButtonPresses] = useState(0);
  const [cameraOpen, setCameraOpen] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);
  const handleAddToCart = useCallback((product: CartProduct) => cart.addToCart(product), [cart]);
  const named = useCallback((name: string) => displayName(name, settings.uppercaseDisplay), [settings.uppercaseDisplay]);
  const scanning = usePosScanning({ products: productList, onAddToCart: handleAddToCart, setSearchText, displayName: named });
  const lookUp = useCallback(
    (code: string) => {
      window.tillPage.scans.push(code);
      scanning.handleScanSuccess(code);
    },
    [scanning],
  );
  useBarcodeWedge(lookUp, searchField, checkout.paymentDialogOpen || checkout.receiptDialogOpen || cameraOpen);
  usePosKeyboardShortcuts({
    searchField,
    hasLines: cart.cart.length > 0,
    hasCustomer: customer !== null,
    setPaymentMethod: checkout.setPaymentMethod,
    paymentDialogOpen: checkout.paymentDialogOpen,
    setPaymentDialogOpen: checkout.setPaymentDialogOpen,
    receiptDialogOpen: checkout.receiptDialogOpen,
    setReceiptDialogOpen: checkout.setReceiptDialogOpen,
    searchText,
    setSearchText,
    requestClearCart: () => setClearAsked(true),
  });

  return (
    <main className="grid gap-4 p-4 lg:grid-cols-[1fr_20rem]" data-testid="signed-in">
      <section aria-label="Till" className="flex h-[80vh] min-h-0 flex-col gap-3">
        <div className="flex flex-wrap items-center gap-2">
          <Input
            ref={searchField}
            aria-label="Search products"
            className="max-w-sm"
            value={searchText}
            onChange={(event) => setSearchText(event.target.value)}
            onKeyDown={scanning.handleKeyPress}
          />
          <Button variant={tab === "products" ? "default" : "outline"} aria-pressed={tab === "products"} onClick={() => setTab("products")}>
            Products
          </Button>
          <Button variant={tab === "services" ? "default" : "outline"} aria-pressed={tab === "services"} onClick={() => setTab("services")}>
            Services
          </Button>
          <Button variant="outline" onClick={() => setCameraOpen(true)}>
            Scan
          </Button>
          <Button variant="secondary" onClick={() => setButtonPresses((n) => n + 1)}>
            Pressed {buttonPresses}
          </Button>
        </div>
        {tab === "products" ? (
          <ProductBrowser
            products={productList}
            isLoading={products.isLoading}
            isError={products.isError}
            onRetry={() => void products.refetch()}
            searchText={searchText}
            cart={cart.cart}
            onAddToCart={handleAddToCart}
          />
        ) : (
          <ServicesPanel searchText={searchText} onSearchTextChange={setSearchText} cart={cart.cart} onAddService={cart.addServiceToCart} />
        )}
      </section>
      <aside aria-label="Cart" className="grid content-start gap-2">
        <label className="grid gap-1 text-sm">
          Customer
          <select
            className="rounded-md border bg-background p-1"
            value={customer?.id ?? ""}
            onChange={(event) => setCustomer(customers.data?.find((row) => row.id === event.target.value) ?? null)}
          >
            <option value="">Walk-in</option>
            {customers.data?.map((row) => (
              <option key={row.id} value={row.id}>
                {row.first_name}
              </option>
            ))}
          </select>
        </label>
        <ul className="grid gap-1" data-testid="cart-lines">
          {cart.cart.map((line) => (
            <li key={line.id}>
              {line.name} × {line.quantity}
            </li>
          ))}
        </ul>
        <p data-testid="cart-total">{formatCurrency(cart.total, currency)}</p>
        {clearAsked && <p role="status">Clear the cart?</p>}
        <Button disabled={cart.cart.length === 0} onClick={() => checkout.setPaymentDialogOpen(true)}>
          Charge
        </Button>
      </aside>
      <CameraScannerDialog isOpen={cameraOpen} onClose={() => setCameraOpen(false)} onScanSuccess={lookUp} />
      <PaymentDialog
        {...checkout}
        open={checkout.paymentDialogOpen}
        onOpenChange={checkout.setPaymentDialogOpen}
        total={cart.total}
        hasCustomer={customer !== null}
        currency={currency}
        requirePaymentAccount={settings.requirePaymentAccount}
        requireSaleNotes={settings.requireSaleNotes}
        enabledMethods={enabledMethods}
        accounts={accounts}
        storeId={activeStoreId}
      />
    </main>
  );
}

function Screen() {
  const { user, isHydrated } = useAuth();
  if (!isHydrated) return null;
  if (!user) return <PinSignIn />;
  return (
    <StoreTillSettingsProvider>
      <TooltipProvider delayDuration={1000}>
        <Till />
      </TooltipProvider>
    </StoreTillSettingsProvider>
  );
}

mountWithSession(Screen);
