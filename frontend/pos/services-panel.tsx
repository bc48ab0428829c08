"use client";

/** The services tab of the checkout screen: what the store sells that is not stock, tapped straight into the cart. */
import { useQuery } from "@tanstack/react-query";
import { ConciergeBellIcon, SearchXIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { getServices, type ServiceRow } from "@/catalog/services";
import { useFormatCurrency } from "@/foundation/format";
import { queryKeys } from "@/foundation/query/query-keys";
import { ChoiceChips, EmptyState, SearchInput, useMediaQuery } from "@/foundation/ui";
import { useAuth, useHasPermission, useStore } from "@/identity";
import { isServiceLine, type CartLine, type CartService } from "./cart-types";

const ALL = "All";

export interface ServiceTileProps {
  service: CartService;
  cartQuantity: number;
  price: string;
  onAdd(service: CartService): void;
}

export function ServiceTile({ service, cartQuantity, price, onAdd }: ServiceTileProps) {
  const category = service.category?.trim() || "General Service";
  return (
    <button
      type="button"
      data-slot="service-tile"
      onClick={() => onAdd(service)}
      className="flex h-full w-full flex-col gap-1 rounded-lg border bg-card p-2.5 text-left shadow-xs outline-none hover:border-primary focus-visible:ring-[3px] focus-visible:ring-ring/50"
    >
      <span className="flex items-center justify-between gap-1">
        <span className="rounded bg-teal-100 px-1.5 py-0.5 text-[11px] font-semibold text-teal-900 dark:bg-teal-950 dark:text-teal-100">Service</span>
        {cartQuantity > 0 && (
          <span className="rounded-full bg-primary px-1.5 text-xs font-semibold text-primary-foreground" aria-label={`${cartQuantity} in cart`}>
            {cartQuantity}
          </span>
        )}
      </span>
      <span className="line-clamp-2 text-sm leading-tight font-medium">{service.name}</span>
      <span className="truncate text-xs text-muted-foreground">{service.code ? `${category} • ${service.code}` : category}</span>
      <span className="mt-auto flex items-center justify-between gap-1">
        <span className="text-sm font-semibold">{price}</span>
        <span className="rounded border px-1.5 py-0.5 text-[11px] text-muted-foreground">Non-stock</span>
      </span>
    </button>
  );
}

export interface ServicesPanelProps {
  /** The till's search text, shared with the product side. */
  searchText: string;
  onSearchTextChange(text: string): void;
  cart: readonly CartLine[];
  onAddService(service: CartService): void;
}

function shownBy(service: ServiceRow, category: string, needle: string): boolean {
  if (category !== ALL && (service.category ?? "").trim() !== category) return false;
  return needle === "" || [service.name, service.code, service.category].some((text) => (text ?? "").toLowerCase().includes(needle));
}

export function ServicesPanel({ searchText, onSearchTextChange, cart, onAddService }: ServicesPanelProps) {
  const { activeStoreId } = useStore();
  const { isAdmin } = useAuth();
  const canManage = useHasPermission("manage_products") || isAdmin;
  const formatCurrency = useFormatCurrency();
  const narrow = !useMediaQuery("(min-width: 768px)");
  const [category, setCategory] = useState(ALL);
  const services = useQuery({ ...queryKeys.services.all(), queryFn: () => getServices({ storeId: activeStoreId }) });
  const rows = useMemo(() => services.data ?? [], [services.data]);
  const categories = useMemo(() => [...new Set(rows.map((s) => (s.category ?? "").trim()).filter((c) => c !== ""))].sort(), [rows]);
  const needle = searchText.trim().toLowerCase();
  const shown = rows.filter((service) => shownBy(service, category, needle));
  const quantities = useMemo(() => {
    const byId = new Map<string, number>();
    for (const line of cart) if (isServiceLine(line)) byId.set(line.id, (byId.get(line.id) ?? 0) + line.quantity);
    return byId;
  }, [cart]);

  if (services.isLoading) return <p className="p-4 text-sm text-muted-foreground">Loading services catalog...</p>;
  if (rows.length === 0) {
    return canManage ? (
      <EmptyState
        icon={ConciergeBellIcon}
        title="No services configured"
        description="Configure walk-in spa, styling, clinic, or repair services in the Inventory catalog to sell them here."
        action={{ label: "Manage Services in Inventory", href: "/inventory/services" }}
      />
    ) : (
      <EmptyState
        icon={ConciergeBellIcon}
        title="No services configured"
        description="No services configured for this store yet. Contact a store manager to configure services."
      />
    );
  }

  return (
    <div className="flex flex-col gap-3" data-slot="services-panel">
      {narrow && <SearchInput value={searchText} onChange={onSearchTextChange} placeholder="Search services (e.g. massage, styling)..." />}
      <ChoiceChips
        label="Service categories"
        options={[ALL, ...categories].map((name) => ({ value: name, label: name }))}
        value={category}
        onValueChange={setCategory}
      />
      {shown.length === 0 ? (
        <EmptyState
          icon={SearchXIcon}
          title="No services found"
          description="No services matched your search or category filter."
          action={{
            label: "Clear filters",
            onClick: () => {
              setCategory(ALL);
              onSearchTextChange("");
            },
          }}
        />
      ) : (
        <div className="grid grid-cols-2 gap-2 sm:grid-cols-3 lg:grid-cols-4 2xl:grid-cols-5">
          {shown.map((service) => (
            <ServiceTile
              key={service.id}
              service={service}
              cartQuantity={quantities.get(service.id) ?? 0}
              price={formatCurrency(service.price)}
              onAdd={onAddService}
            />
          ))}
        </div>
      )}
    </div>
  );
}
