// A bare page around the store context as the frame mounts it, over the browser database: the
// till's cart with the settings from the store row (?oversell=0|1, written before the first
// render), the active store's product names, and a query that never answers. A store-less owner
// is signed in, so `window.store.switchStore` may move between the two stores.
import { useQuery } from "@tanstack/react-query";
import { createRoot } from "react-dom/client";
import { Toaster } from "sonner";
import { execute, getActiveStoreId, query } from "../../../frontend/data/db";
import { QueryProvider } from "../../../frontend/foundation/query/query-provider";
import { queryKeys } from "../../../frontend/foundation/query/query-keys";
import { AuthProvider, StoreProvider, useStore, type StoreContextValue } from "../../../frontend/identity";
import type { CartProduct } from "../../../frontend/pos/cart-types";
import { StoreTillSettingsProvider } from "../../../frontend/pos/till-settings";
import { usePOSCart } from "../../../frontend/pos/use-pos-cart";

const PRODUCTS: CartProduct[] = [{ id: "p-ors", name: "oral rehydration salts", unit_price: 1000, cost_price: 800, stock: 3, reorder_level: 5 }];
const OWNER = { id: "u-ada", first_name: "Ada", last_name: "", username: "ada", role: "store_owner" };
const oversell = new URLSearchParams(window.location.search).get("oversell") === "1" ? 1 : 0;

declare global {
  interface Window {
    cart: ReturnType<typeof usePOSCart>;
    products: CartProduct[];
    store: StoreContextValue;
    loadedAt: number;
  }
}

function CartTotals() {
  const cart = usePOSCart(PRODUCTS);
  window.cart = cart;
  window.products = PRODUCTS;
  return <pre data-testid="totals">{JSON.stringify({ subtotal: cart.subtotal, tax: cart.tax, total: cart.total })}</pre>;
}

function ProductNames() {
  const names = useQuery({
    ...queryKeys.products.list(),
    queryFn: async () => (await query<{ name: string }>("SELECT name FROM products WHERE store_id = ? ORDER BY name", [getActiveStoreId()])).map((row) => row.name),
  });
  return <p data-testid="products">{names.data?.join(", ") ?? ""}</p>;
}

function Hanging() {
  useQuery({ queryKey: ["never-answers"], queryFn: () => new Promise<never>(() => undefined) });
  return null;
}

function Till() {
  const store = useStore();
  window.store = store;
  if (!store.storeProfile) return null;
  return (
    <>
      <CartTotals />
      <ProductNames />
      <Hanging />
      <p data-testid="switching">{String(store.isSwitchingStore)}</p>
    </>
  );
}

async function start() {
  await execute(
    `INSERT OR REPLACE INTO stores (id, name, vat_percentage, allow_sale_without_stock, permission_groups_seeded_at, permission_catalog_version)
     VALUES ('store-1', 'Main', 7.5, ?, '2026-01-01T00:00:00Z', 3), ('store-2', 'Annex', 0, 0, '2026-01-01T00:00:00Z', 3)`,
    [oversell],
  );
  await execute(
    "INSERT OR IGNORE INTO products (id, name, store_id) VALUES ('p-1', 'aspirin', 'store-1'), ('p-2', 'zinc', 'store-2'), ('p-3', 'iron', 'store-2')",
  );
  await execute("INSERT OR IGNORE INTO users (id, first_name, username, pin, role, is_active) VALUES (?, ?, ?, '1234', ?, 1)", [
    OWNER.id,
    OWNER.first_name,
    OWNER.username,
    OWNER.role,
  ]);
  window.localStorage.setItem("kelvo_user", JSON.stringify(OWNER));
  window.localStorage.setItem("kelvo_active_store_id", "store-1");
  window.loadedAt = performance.timeOrigin;
  createRoot(document.getElementById("root")!).render(
    <QueryProvider>
      <AuthProvider>
        <StoreProvider>
          <StoreTillSettingsProvider>
            <Till />
          </StoreTillSettingsProvider>
        </StoreProvider>
      </AuthProvider>
      <Toaster />
    </QueryProvider>,
  );
}

void start();
