"use client";

/**
 * The product side of the checkout screen: category chips, then either one grid of the search
 * results or three sections (what goes with the cart, what sold recently, everything else with the
 * best sellers first). Suggestions come from the whole product list, not the filtered one.
 */
import { useQuery } from "@tanstack/react-query";
import { SearchXIcon, TriangleAlertIcon } from "lucide-react";
import { useMemo, useState, type ReactNode } from "react";
import { useFormatCurrency } from "@/foundation/format";
import { queryKeys } from "@/foundation/query/query-keys";
import { searchProducts } from "@/foundation/search";
import { Alert, AlertDescription, AlertTitle, ChoiceChips, EmptyState, Skeleton } from "@/foundation/ui";
import { useStore } from "@/identity";
import { RequestItemDialog } from "@/procurement/request-item-dialog";
import { getCartSuggestions } from "./cart-suggestions";
import { lineProductId, type CartLine, type CartProduct } from "./cart-types";
import { ProductGrid, useCartRiseScroll } from "./product-grid";
import { ProductTile, type BrowserProduct, type PosGroup } from "./product-tile";
import { getCommonlySoldProductIds, getRecentlySoldProductIds } from "./sold-products";
import { displayName, useTillSettings } from "./till-settings";
import { useStockVisibility } from "./use-stock-visibility";

const PLACEHOLDER_TILES = 8;
const ALL = "all";

export interface ProductBrowserProps {
  /** The till's whole product list, by name. */
  products: readonly CartProduct[];
  isLoading: boolean;
  isError: boolean;
  onRetry(): void;
  searchText: string;
  cart: readonly CartLine[];
  onAddToCart(product: CartProduct): void;
  /**
   * Opens the page's own request dialog for "Request Product" (with the search text as the name);
   * without it the browser opens a dialog of its own.
   */
  onRequestProduct?(): void;
}

/** The distinct non-empty category names, in locale order. */
export function productCategories(products: readonly Pick<CartProduct, "category_name">[]): string[] {
  const names = new Set<string>();
  for (const product of products) if (product.category_name) names.add(product.category_name);
  return [...names].sort((a, b) => a.localeCompare(b));
}

/** Each product in its first fitting group, the filtered order kept within a group, groups in order. */
export function groupProducts<T extends CartProduct>(
  products: readonly T[],
  suggested: ReadonlySet<string>,
  recent: ReadonlySet<string>,
  common: ReadonlySet<string>,
): (T & { posGroup: PosGroup })[] {
  const groups: Record<PosGroup, (T & { posGroup: PosGroup })[]> = { suggestion: [], recent: [], common: [], standard: [] };
  for (const product of products) {
    const posGroup: PosGroup = suggested.has(product.id)
      ? "suggestion"
      : recent.has(product.id)
        ? "recent"
        : common.has(product.id)
          ? "common"
          : "standard";
    groups[posGroup].push({ ...product, posGroup });
  }
  return [...groups.suggestion, ...groups.recent, ...groups.common, ...groups.standard];
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="grid gap-2">
      <h2 className="text-sm font-semibold text-muted-foreground">{title}</h2>
      {children}
    </section>
  );
}

function Strip({ children }: { children: ReactNode }) {
  return <div className="flex gap-2 overflow-x-auto pb-1 [&>*]:w-40 [&>*]:shrink-0">{children}</div>;
}

export function ProductBrowser({ products, isLoading, isError, onRetry, searchText, cart, onAddToCart, onRequestProduct }: ProductBrowserProps) {
  const { t, storeProfile } = useStore();
  const settings = useTillSettings();
  const { describeStock } = useStockVisibility();
  const formatCurrency = useFormatCurrency();
  const [category, setCategory] = useState(ALL);
  const [requestOpen, setRequestOpen] = useState(false);
  const word = t("product").toLowerCase();
  const showStock = Number(storeProfile?.display_stock_levels) !== 0;

  const recent = useQuery({ ...queryKeys.sales.recentlySoldIds(), queryFn: getRecentlySoldProductIds });
  const common = useQuery({ ...queryKeys.sales.commonlySoldIds(), queryFn: getCommonlySoldProductIds });

  const categories = useMemo(() => productCategories(products), [products]);
  const suggestions = useMemo(() => getCartSuggestions(cart, products), [cart, products]);
  const search = useMemo(() => {
    const inCategory = category === ALL ? products : products.filter((product) => product.category_name === category);
    return searchProducts(searchText, inCategory);
  }, [products, category, searchText]);
  const grouped = useMemo(
    () => groupProducts(search.results, new Set(suggestions.map((p) => p.id)), new Set(recent.data ?? []), new Set(common.data ?? [])),
    [search.results, suggestions, recent.data, common.data],
  );
  const cartQuantities = useMemo(() => {
    const quantities = new Map<string, number>();
    for (const line of cart) {
      const id = lineProductId(line);
      quantities.set(id, (quantities.get(id) ?? 0) + line.quantity);
    }
    return quantities;
  }, [cart]);
  const scrollRequest = useCartRiseScroll(cartQuantities);

  const tile = (product: BrowserProduct) => (
    <ProductTile
      product={product}
      cartQuantity={cartQuantities.get(product.id) ?? 0}
      displayName={displayName(product.name, settings.uppercaseDisplay)}
      price={formatCurrency(product.unit_price)}
      stockText={showStock ? describeStock(Number(product.stock ?? 0), product.reorder_level) : null}
      unavailable={Number(product.stock ?? 0) <= 0 && !settings.allowSaleWithoutStock}
      onAdd={onAddToCart}
    />
  );
  const searching = searchText.trim() !== "";

  let body: ReactNode;
  if (isLoading) {
    body = (
      <div className="grid grid-cols-2 gap-2 sm:grid-cols-3 xl:grid-cols-4" aria-busy="true" aria-label={`Loading ${t("products").toLowerCase()}`}>
        {Array.from({ length: PLACEHOLDER_TILES }, (_, i) => (
          <Skeleton key={i} className="h-28" data-testid="product-placeholder" />
        ))}
      </div>
    );
  } else if (isError) {
    body = (
      <EmptyState
        icon={TriangleAlertIcon}
        title={`Couldn't load ${word} on this device`}
        description="The catalog couldn't be read from this device's local database. Nothing is lost — try again."
        action={{ label: "Retry", onClick: onRetry }}
      />
    );
  } else if (grouped.length === 0) {
    body = (
      <EmptyState
        icon={SearchXIcon}
        title={`No ${word} found`}
        description={`Try a different search term or add ${word} to stock batch.`}
        action={{ label: "Request Product", onClick: onRequestProduct ?? (() => setRequestOpen(true)) }}
      />
    );
  } else if (searching) {
    body = <ProductGrid label="Search results" products={grouped} renderTile={tile} scrollRequest={scrollRequest} />;
  } else {
    const recentGroup = grouped.filter((product) => product.posGroup === "recent");
    const rest = grouped.filter((product) => product.posGroup === "common" || product.posGroup === "standard");
    body = (
      <>
        <Section title="Goes well with cart">
          {suggestions.length > 0 ? (
            <Strip>
              {suggestions.map((product) => (
                <div key={product.id}>{tile({ ...product, posGroup: "suggestion" })}</div>
              ))}
            </Strip>
          ) : (
            <p className="text-sm text-muted-foreground">Add items to cart to see smart suggestions</p>
          )}
        </Section>
        {recentGroup.length > 0 && (
          <Section title="Recently sold">
            <Strip>
              {recentGroup.map((product) => (
                <div key={product.id}>{tile(product)}</div>
              ))}
            </Strip>
          </Section>
        )}
        {rest.length > 0 && (
          <section aria-label="All products" className="flex min-h-0 flex-1 flex-col gap-2">
            <h2 className="text-sm font-semibold text-muted-foreground">All products</h2>
            <ProductGrid label="All products grid" products={rest} renderTile={tile} scrollRequest={scrollRequest} />
          </section>
        )}
      </>
    );
  }

  return (
    <div className="flex h-full min-h-0 flex-col gap-3" data-slot="product-browser">
      {categories.length > 0 && (
        <ChoiceChips
          label="Categories"
          options={[{ value: ALL, label: "All" }, ...categories.map((name) => ({ value: name, label: name }))]}
          value={category}
          onValueChange={setCategory}
        />
      )}
      {search.isFuzzyFallback && search.results.length > 0 && !isLoading && (
        <Alert>
          <AlertTitle>Did you mean?</AlertTitle>
          <AlertDescription>No exact matches found. Showing closest names.</AlertDescription>
        </Alert>
      )}
      {body}
      {!onRequestProduct && <RequestItemDialog open={requestOpen} onOpenChange={setRequestOpen} initialProductName={searchText.trim()} />}
    </div>
  );
}
