"use client";

/**
 * The checkout screen (`/pos`): the header, the tabs, the item area and, on large screens, the
 * customer picker and cart panel in a right column (on smaller ones a bar at the bottom that opens
 * them in a drawer). It owns the selected customer, the prescription being dispensed and the
 * dialogs, and joins the cart, the sale commit, held sales and returns.
 */
import { useQuery } from "@tanstack/react-query";
import { ChevronUp, FileText } from "lucide-react";
import { useRouter, useSearchParams } from "next/navigation";
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from "react";
import { toast } from "sonner";
import { CameraScannerDialog } from "@/catalog/camera-scanner/camera-scanner-dialog";
import { calculateExpiringPoints, useAllCustomers } from "@/customers";
import { logCrash } from "@/foundation/crash-log";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { useFormatCurrency } from "@/foundation/format/use-format-currency";
import { queryKeys } from "@/foundation/query/query-keys";
import {
  Button,
  Drawer,
  DrawerContent,
  DrawerDescription,
  DrawerHeader,
  DrawerTitle,
  ConfirmDialog,
  Tabs,
  TabsContent,
  TabsList,
  TabsTrigger,
  useMediaQuery,
} from "@/foundation/ui";
import { useAuth, useHasPermission, useStore } from "@/identity";
import { RequestItemDialog } from "@/procurement/request-item-dialog";
import { CartPanel } from "./cart-panel";
import { usePOSCartStore } from "./cart-store";
import type { CartLine, CartProduct } from "./cart-types";
import { CustomerPicker, type PosCustomer } from "./customer-picker";
import { getHeldTransactionCount } from "./held-sales";
import { HeldTransactionsDialog } from "./held-transactions-dialog";
import { PaymentDialog } from "./payment-dialog";
import { RequestTransferButton } from "@/stock/transfer/request-transfer-button";
import { PosHeader, PosSearchField, useSearchPulse } from "./pos-header";
import { resolvePosTab } from "./pos-tabs";
import { removeSearchParams, searchWith, useOnceEachValue } from "./pos-url";
import { ProductBrowser } from "./product-browser";
import { QuotePreviewDialog, SaleCompletedDialog } from "./receipt-dialogs";
import { buildReceiptTransaction, receiptCashierName } from "./receipt-transaction";
import { RecentSalesTab } from "./recent-sales-tab";
import { ReturnRefundDialog } from "./return-refund-dialog";
import { getSaleById } from "./sale-reads";
import { RETURN_PERMISSION_MESSAGE, type ReturnSale } from "./sale-return";
import { ServicesPanel } from "./services-panel";
import { SpotSourcingDialog } from "./spot-sourcing-dialog";
import { handleSpotSourceConfirm, type SpotSourcingSubject } from "./spot-sourcing";
import { useHeldSaleActions } from "./use-held-sale-actions";
import { useEnabledPaymentMethods, usePaymentAccounts } from "./use-payment-setup";
import { useCustomerLoyaltyLedger, usePosProducts, usePosServices, useRedeemableRewards } from "./use-pos-data";
import { usePOSCart } from "./use-pos-cart";
import { usePosCheckout } from "./use-pos-checkout";
import { CART_LOCKED_MESSAGE, usePrescriptionDispense } from "./use-prescription-dispense";
import { displayName, useTillSettings } from "./till-settings";
import { useBarcodeWedge } from "./use-barcode-wedge";
import { usePosKeyboardShortcuts } from "./use-pos-keyboard-shortcuts";
import { usePosScanning } from "./use-pos-scanning";

const LARGE_SCREEN = "(min-width: 1024px)";
const SMALL_SCREEN = "(max-width: 767px)";

function useHeldCount(): number {
  const { data } = useQuery({ ...queryKeys.heldTransactions.count(), queryFn: getHeldTransactionCount });
  return data ?? 0;
}

export function POSSystem() {
  const router = useRouter();
  const params = useSearchParams();
  const { storeProfile, activeStoreId } = useStore();
  const settings = useTillSettings();
  const format = useFormatCurrency();
  const isLarge = useMediaQuery(LARGE_SCREEN);
  const isSmall = useMediaQuery(SMALL_SCREEN);

  const canViewHistory = useHasPermission("view_sales_history");
  const canManageCustomers = useHasPermission("manage_customers");
  const canApplyDiscounts = useHasPermission("apply_discounts");
  const canHoldSales = useHasPermission("hold_sales");
  const canDispense = useHasPermission("dispense_prescriptions");
  const canRefund = useHasPermission("void_refund_sales");
  // True once the user and their permission group are known.
  const { isAuthenticated: permissionsKnown } = useGuardSession();

  const tab = resolvePosTab(params.get("tab"), canViewHistory);
  const changeTab = (next: string) => router.replace(`/pos${searchWith(window.location.search, "tab", next)}`, { scroll: false });

  const productsQuery = usePosProducts();
  const { products } = productsQuery;
  const { services } = usePosServices();
  const customersQuery = useAllCustomers();
  const customers = useMemo(() => (customersQuery.data ?? []) as PosCustomer[], [customersQuery.data]);
  const heldCount = useHeldCount();

  const cart = usePOSCart(products);
  const { clearRedemption } = cart;

  const [customer, setSelectedCustomer] = useState<PosCustomer | null>(null);
  const customerId = useRef<string | null>(null);
  // The reward follows the customer: a new customer (or none) never inherits the last one's reward.
  const setCustomer = useCallback(
    (next: PosCustomer | null) => {
      const nextId = next?.id ?? null;
      if (customerId.current !== nextId && usePOSCartStore.getState().redeemedOption) clearRedemption();
      customerId.current = nextId;
      setSelectedCustomer(next);
    },
    [clearRedemption],
  );
  // A cart saved with a reward comes back with no customer selected, so its reward is dropped.
  useEffect(() => {
    if (usePOSCartStore.getState().redeemedOption) clearRedemption();
  }, [clearRedemption]);
  // The selected row follows the customer list (points after a sale, an edited name).
  const selectedCustomer = useMemo(
    () => (customer ? (customers.find((row) => row.id === customer.id) ?? customer) : null),
    [customer, customers],
  );

  const dispense = usePrescriptionDispense({
    prescriptionParam: params.get("dispense_rx"),
    refillParam: params.get("refill"),
    canDispense,
    products,
    cartLength: cart.cart.length,
    restoreCart: cart.restoreCart,
  });
  const { dispensedRxId, isRefillDispense, clearPrescription } = dispense;
  const locked = dispensedRxId !== null;
  // The lock ends with the cart it was loaded into: held, cleared or emptied.
  const cartEmpty = cart.cart.length === 0;
  useEffect(() => {
    if (cartEmpty && locked) clearPrescription();
  }, [cartEmpty, locked, clearPrescription]);

  const checkout = usePosCheckout(cart, {
    customer: selectedCustomer,
    clearCustomer: () => setCustomer(null),
    prescription: dispensedRxId ? { id: dispensedRxId, isRefill: isRefillDispense } : null,
    clearPrescription,
  });

  const paymentAccounts = usePaymentAccounts(activeStoreId);
  const enabledMethods = useEnabledPaymentMethods();

  const [search, setSearch] = useState("");
  // The product browser searches and regroups the whole catalog: it follows the typed text and the
  // cart at a lower priority, so keystrokes and the cart's own lines are painted first.
  const browserSearch = useDeferredValue(search);
  const browserCart = useDeferredValue(cart.cart);
  const pulse = useSearchPulse(search);
  const searchRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    searchRef.current?.focus();
  }, [isLarge]);

  const [drawerOpen, setDrawerOpen] = useState(false);
  const [heldOpen, setHeldOpen] = useState(false);
  const [scannerOpen, setScannerOpen] = useState(false);
  const [requestOpen, setRequestOpen] = useState(false);
  const [confirmClear, setConfirmClear] = useState(false);
  const [spotSubject, setSpotSubject] = useState<SpotSourcingSubject | null>(null);
  const [quoteOpen, setQuoteOpen] = useState(false);
  const { user } = useAuth();

  const held = useHeldSaleActions({
    cart,
    vatRate: settings.vatRate,
    customer: selectedCustomer,
    customers,
    setCustomer,
    products,
    services,
    endPrescription: clearPrescription,
    onRecalled: () => setHeldOpen(false),
  });

  const clearSearch = useCallback(() => {
    if (search.trim() !== "") setSearch("");
  }, [search]);

  const handleAddToCart = useCallback(
    (product: CartProduct) => {
      if (locked) {
        toast.error(CART_LOCKED_MESSAGE);
        return;
      }
      if ((product.stock ?? 0) <= 0 && !settings.allowSaleWithoutStock) {
        const spotLine = usePOSCartStore.getState().cart.find((line) => line.id === product.id && line.is_spot_sourced);
        if (!spotLine) {
          setSpotSubject({ product });
          return;
        }
      }
      cart.addToCart(product);
      clearSearch();
    },
    [locked, settings.allowSaleWithoutStock, cart, clearSearch],
  );

  const { handleScanSuccess } = usePosScanning({
    products,
    onAddToCart: handleAddToCart,
    setSearchText: setSearch,
    displayName: (name: string) => displayName(name, settings.uppercaseDisplay),
  });
  useBarcodeWedge(handleScanSuccess, searchRef, scannerOpen);
  usePosKeyboardShortcuts({
    searchField: searchRef,
    hasLines: cart.cart.length > 0,
    hasCustomer: selectedCustomer !== null,
    setPaymentMethod: checkout.setPaymentMethod,
    paymentDialogOpen: checkout.paymentDialogOpen,
    setPaymentDialogOpen: checkout.setPaymentDialogOpen,
    receiptDialogOpen: checkout.receiptDialogOpen,
    setReceiptDialogOpen: checkout.setReceiptDialogOpen,
    searchText: search,
    setSearchText: setSearch,
    requestClearCart: () => {
      if (!locked) setConfirmClear(true);
    },
  });

  const [returnSale, setReturnSale] = useState<ReturnSale | null>(null);
  const [returnOpen, setReturnOpen] = useState(false);
  const openReturn = useCallback((sale: ReturnSale) => {
    setReturnSale(sale);
    setReturnOpen(true);
  }, []);

  // `?return_sale=<id>` opens the return dialog for that sale, for users who may refund.
  const returnParam = params.get("return_sale");
  const firstReturnLink = useOnceEachValue();
  useEffect(() => {
    if (!returnParam || !permissionsKnown || !firstReturnLink(returnParam)) return;
    removeSearchParams("return_sale");
    if (!canRefund) {
      toast.error(RETURN_PERMISSION_MESSAGE);
      return;
    }
    void getSaleById(returnParam)
      .then((sale) => {
        if (sale) openReturn(sale);
        else toast.error("Could not find that sale.");
      })
      .catch((error) => {
        console.error("Failed to load sale for return:", error);
        void logCrash(error, false, { area: "pos-return-link" });
        toast.error("Could not find that sale.");
      });
  }, [returnParam, permissionsKnown, canRefund, openReturn, firstReturnLink]);

  // `?action=scan` opens the camera once.
  const scanAction = params.get("action") === "scan";
  const firstScanAction = useOnceEachValue();
  useEffect(() => {
    if (!scanAction || !firstScanAction("scan")) return;
    removeSearchParams("action");
    setScannerOpen(true);
  }, [scanAction, firstScanAction]);

  const rewards = useRedeemableRewards(settings.loyaltyProgramEnabled && selectedCustomer !== null);
  const ledger = useCustomerLoyaltyLedger(selectedCustomer?.id ?? null);
  const balance = Number(selectedCustomer?.loyalty_points ?? 0) || 0;
  const unexpiredPoints = Math.max(0, balance - calculateExpiringPoints(ledger.data ?? [], balance));

  const openHeld = () => {
    setDrawerOpen(false);
    setHeldOpen(true);
  };

  const charge = () => {
    setDrawerOpen(false);
    checkout.setPaymentDialogOpen(true);
  };

  const searchField = (
    <PosSearchField
      tab={tab}
      value={search}
      onChange={setSearch}
      onEnter={(text) => {
        if (text.trim() !== "") handleScanSuccess(text.trim());
      }}
      pulse={pulse}
      inputRef={searchRef}
      className="max-w-xl"
    />
  );

  const picker = (
    <CustomerPicker
      customers={customers}
      loading={customersQuery.isLoading}
      selected={selectedCustomer}
      onSelect={setCustomer}
      canManageCustomers={canManageCustomers}
      lineCount={cart.cart.length}
      showHeading={!isSmall}
    />
  );

  const panel = (
    <CartPanel
      cart={cart}
      canApplyDiscounts={canApplyDiscounts}
      canHoldSales={canHoldSales}
      dispensedRxId={dispensedRxId}
      heldCount={heldCount}
      onOpenHeld={openHeld}
      onHold={() => {
        setDrawerOpen(false);
        void held.handleHoldTransaction();
      }}
      onRequest={() => setRequestOpen(true)}
      onClear={() => setConfirmClear(true)}
      onCharge={charge}
      extraActions={
        <Button type="button" variant="outline" size="sm" title="Preview Quote" onClick={() => setQuoteOpen(true)}>
          <FileText aria-hidden="true" />
          Preview
        </Button>
      }
      onOpenSpotSourcing={(line: CartLine) =>
        setSpotSubject({ line, product: products.find((product) => product.id === (line.product_id ?? line.id)) ?? null })
      }
      discount={{
        redeemedOption: cart.redeemedOption,
        discount: cart.discount,
        discountType: cart.discountType,
        setDiscount: cart.setDiscount,
        setDiscountType: cart.setDiscountType,
        clearRedemption: cart.clearRedemption,
        redeemReward: cart.redeemReward,
        rewardCustomer: settings.loyaltyProgramEnabled && selectedCustomer ? selectedCustomer : null,
        rewards,
        unexpiredPoints,
      }}
    />
  );

  return (
    <div data-slot="pos-system" className="flex h-[calc(100dvh-var(--host-inset-top,0px))] min-h-0 flex-col">
      <PosHeader
        storeName={storeProfile?.name as string | null | undefined}
        isLarge={isLarge}
        isSmall={isSmall}
        search={isLarge ? searchField : undefined}
        onScan={() => setScannerOpen(true)}
        heldCount={heldCount}
        onOpenHeld={openHeld}
        extraActions={<RequestTransferButton />}
      />
      <div className="flex min-h-0 flex-1">
        <Tabs value={tab} onValueChange={changeTab} className="flex min-h-0 min-w-0 flex-1 flex-col gap-0">
          <div className="border-b px-3 py-2 sm:px-4">
            <TabsList>
              <TabsTrigger value="products">Products</TabsTrigger>
              <TabsTrigger value="services">Services</TabsTrigger>
              {canViewHistory && <TabsTrigger value="history">Recent Sales</TabsTrigger>}
            </TabsList>
          </div>
          <TabsContent value="products" className="min-h-0 flex-1 overflow-y-auto p-3 pb-24 sm:p-4 lg:pb-4">
            {!isLarge && (
              <div className="mb-3 grid gap-3">
                {picker}
                <div className="flex gap-2">{searchField}</div>
              </div>
            )}
            <ProductBrowser
              products={products}
              isLoading={productsQuery.isLoading}
              isError={productsQuery.isError}
              onRetry={() => void productsQuery.refetch()}
              searchText={browserSearch}
              cart={browserCart}
              onAddToCart={handleAddToCart}
            />
          </TabsContent>
          <TabsContent value="services" className="min-h-0 flex-1 overflow-y-auto p-3 pb-24 sm:p-4 lg:pb-4">
            <ServicesPanel searchText={search} onSearchTextChange={setSearch} cart={cart.cart} onAddService={(service) => cart.addServiceToCart(service)} />
          </TabsContent>
          {canViewHistory && (
            <TabsContent value="history" className="min-h-0 flex-1 overflow-y-auto p-3 pb-24 sm:p-4 lg:pb-4">
              <RecentSalesTab onReturn={openReturn} onRecallReturn={openReturn} />
            </TabsContent>
          )}
        </Tabs>
        {isLarge && (
          <aside
            data-slot="pos-cart-column"
            aria-label="Current sale"
            className="flex w-[380px] shrink-0 flex-col gap-3 border-l bg-card/40 p-4 xl:w-[420px]"
          >
            {picker}
            {panel}
          </aside>
        )}
      </div>
      {!isLarge && cart.cart.length > 0 && (
        <button
          type="button"
          data-slot="pos-cart-bar"
          className="fixed inset-x-3 bottom-[calc(0.75rem+var(--host-inset-bottom,0px))] z-30 flex items-center justify-between rounded-lg bg-primary px-4 py-3 text-primary-foreground shadow-lg"
          onClick={() => setDrawerOpen(true)}
        >
          <span className="text-sm font-medium">{cart.cart.length} items</span>
          <span className="flex items-center gap-2 font-semibold tabular-nums">
            {format(cart.total)}
            <ChevronUp aria-hidden="true" className="size-5" />
          </span>
        </button>
      )}
      {!isLarge && (
        <Drawer open={drawerOpen} onOpenChange={setDrawerOpen}>
          <DrawerContent className="h-[94dvh] max-h-[94dvh]">
            <DrawerHeader>
              <DrawerTitle>Current sale</DrawerTitle>
              <DrawerDescription className="sr-only">The cart, its totals and Charge.</DrawerDescription>
            </DrawerHeader>
            <div className="flex min-h-0 flex-1 flex-col px-4 pb-4">{panel}</div>
          </DrawerContent>
        </Drawer>
      )}
      <PaymentDialog
        {...checkout}
        open={checkout.paymentDialogOpen}
        onOpenChange={checkout.setPaymentDialogOpen}
        total={cart.total}
        hasCustomer={selectedCustomer !== null}
        currency={typeof storeProfile?.currency === "string" ? storeProfile.currency : null}
        requirePaymentAccount={settings.requirePaymentAccount}
        requireSaleNotes={settings.requireSaleNotes}
        enabledMethods={enabledMethods}
        accounts={paymentAccounts}
        storeId={activeStoreId}
      />
      <HeldTransactionsDialog
        open={heldOpen}
        onOpenChange={setHeldOpen}
        canHoldSales={canHoldSales}
        cartLineCount={cart.cart.length}
        onRecall={held.handleRecallTransaction}
      />
      <ReturnRefundDialog open={returnOpen} onOpenChange={setReturnOpen} sale={returnSale} />
      <SaleCompletedDialog open={checkout.receiptDialogOpen} onOpenChange={checkout.setReceiptDialogOpen} transaction={checkout.completedTransaction} />
      <QuotePreviewDialog
        open={quoteOpen}
        onClose={() => setQuoteOpen(false)}
        buildQuote={() =>
          buildReceiptTransaction(cart.cart, cart.subtotal, cart.tax, cart.calculatedDiscount, cart.total, selectedCustomer, receiptCashierName(user))
        }
      />
      <ConfirmDialog
        open={confirmClear}
        onOpenChange={setConfirmClear}
        title="Clear Cart?"
        description="All items in the current cart will be removed. This cannot be undone."
        confirmLabel="Clear Cart"
        onConfirm={() => cart.clearCart()}
      />
      <CameraScannerDialog isOpen={scannerOpen} onClose={() => setScannerOpen(false)} onScanSuccess={handleScanSuccess} />
      <RequestItemDialog open={requestOpen} onOpenChange={setRequestOpen} initialProductName={search.trim()} />
      <SpotSourcingDialog
        subject={spotSubject}
        open={spotSubject !== null}
        onOpenChange={(open) => !open && setSpotSubject(null)}
        onConfirm={({ config, split, quantity, price }) => {
          const subject = spotSubject;
          setSpotSubject(null);
          if (!subject) return;
          if (subject.line) cart.updateSpotSourcing(subject.line.id, config, split);
          else handleSpotSourceConfirm(subject.product, config, quantity, price, { addToCart: cart.addToCart, searchText: search, setSearchText: setSearch });
        }}
        onRevert={() => {
          const line = spotSubject?.line;
          setSpotSubject(null);
          if (line) cart.updateSpotSourcing(line.id, null);
        }}
      />
    </div>
  );
}
