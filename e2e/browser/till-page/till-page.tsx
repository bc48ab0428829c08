// A page around the till's front, bundled only for the browser tests, until the checkout screen
// hosts it: the frame's services (database, session, store), a PIN sign-in form, the product list
// read from the database, the cart, a customer choice, Charge and the payment dialog writing
// through the checkout's `handlePayment`. The test seeds the database through `window.tillPage`.
import { useQuery } from "@tanstack/react-query";
import { useMemo, useState } from "react";
import { createRoot } from "react-dom/client";
import { getAllCustomers } from "../../../frontend/customers";
import { getProductsWithStock } from "../../../frontend/catalog";
import { execute, query } from "../../../frontend/data/db";
import { insert } from "../../../frontend/data/writes";
import { DatabaseProvider } from "../../../frontend/data/provider";
import { formatCurrency } from "../../../frontend/foundation/format/currency";
import { Toaster } from "../../../frontend/foundation/frame/toaster";
import { queryKeys } from "../../../frontend/foundation/query/query-keys";
import { QueryProvider } from "../../../frontend/foundation/query/query-provider";
import { Button } from "../../../frontend/foundation/ui";
import { AuthProvider, hashPin, StoreProvider, useAuth, useStore } from "../../../frontend/identity";
import { PaymentDialog } from "../../../frontend/pos/payment-dialog";
import { StoreTillSettingsProvider, useTillSettings } from "../../../frontend/pos/till-settings";
import { useEnabledPaymentMethods, usePaymentAccounts } from "../../../frontend/pos/use-payment-setup";
import { usePOSCart } from "../../../frontend/pos/use-pos-cart";
import { usePosCheckout, type CheckoutCustomer } from "../../../frontend/pos/use-pos-checkout";
import { connectStockLedger } from "../../../frontend/stock";
import { PinSignIn } from "../../lib/pin-sign-in";

connectStockLedger();

declare global {
  interface Window {
    tillPage: { execute: typeof execute; query: typeof query; insert: typeof insert; hashPin: typeof hashPin };
  }
}
window.tillPage = { execute, query, insert, hashPin };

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

  return (
    <main className="grid gap-4 p-4 lg:grid-cols-[1fr_20rem]" data-testid="signed-in">
      <section aria-label="Products" className="grid content-start gap-2">
        {productList.map((product) => (
          <Button key={product.id} variant="outline" className="justify-start" onClick={() => cart.addToCart(product)}>
            Add {product.name}
          </Button>
        ))}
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
        <Button disabled={cart.cart.length === 0} onClick={() => checkout.setPaymentDialogOpen(true)}>
          Charge
        </Button>
      </aside>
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
      <Till />
    </StoreTillSettingsProvider>
  );
}

createRoot(document.getElementById("root")!).render(
  <QueryProvider>
    <DatabaseProvider>
      <AuthProvider>
        <StoreProvider>
          <Screen />
        </StoreProvider>
      </AuthProvider>
    </DatabaseProvider>
    <Toaster />
  </QueryProvider>,
);
