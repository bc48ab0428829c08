/**
 * Query keys by area. Every key ends with the active store id and the current user id as they are
 * when the maker is called, so a store switch or another user addresses other cache entries; its
 * `meta.tables` lists the local tables the query reads (empty for lists that come from the cloud).
 */
import { getActiveStoreId, getCurrentUserId, type TableName } from "@/data/db";
import { getLocalTodayDate } from "@/foundation/format/dates";

export interface QueryDescription {
  queryKey: readonly unknown[];
  meta: { tables: readonly TableName[] };
}

/** A date range as screens hold it; either end may be open. */
export interface KeyRange {
  start?: string | null;
  end?: string | null;
}

function key(parts: readonly unknown[], tables: readonly TableName[]): QueryDescription {
  return { queryKey: [...parts, getActiveStoreId(), getCurrentUserId()], meta: { tables } };
}

const rangeParts = (range: KeyRange | null | undefined) => [range?.start ?? null, range?.end ?? null];

export const queryKeys = {
  products: {
    all: () => key(["products"], ["products"]),
    list: () => key(["products", "list"], ["products"]),
    withDetails: () => key(["productsWithDetails"], ["products", "categories", "stock_batches"]),
    detail: (id: string) => key(["products", "detail", id], ["products"]),
    basicInfo: (id: string) => key(["products", "basicInfo", id], ["products"]),
    history: (id: string, range: unknown) => key(["productHistory", id, range], ["audit_logs", "stock_movements", "stock_batches"]),
    batches: (id: string) => key(["productBatches", id], ["stock_batches"]),
    creator: (id: string) => key(["productCreator", id], ["audit_logs"]),
    deletionBlockers: (id: string) =>
      key(["productDeletionBlockers", id], ["stock_batches", "purchase_orders", "purchase_order_items"]),
  },
  categories: {
    list: () => key(["categoryList"], ["categories"]),
  },
  stockBatches: {
    expiring: (window: unknown) => key(["expiringBatches", window], ["stock_batches", "products"]),
    overview: () => key(["stockOverviewData"], ["products", "stock_batches"]),
    stats: (filter: unknown) => key(["stockBatchStats", filter], ["stock_batches", "products"]),
    mom: () => key(["stockMoM"], ["stock_movements", "stock_batches"]),
    available: () => key(["availableStockBatches"], ["stock_batches", "products"]),
    forProduct: (id: string) => key(["availableStockBatches", id], ["stock_batches", "products"]),
    lowStockAlerts: () => key(["lowStockAlerts"], ["stock_batches", "products"]),
    expiryAlerts: () => key(["expiryAlerts"], ["stock_batches", "products"]),
    oversoldAlerts: () => key(["oversoldAlerts"], ["stock_movements", "products"]),
    batchDeficits: () => key(["batchDeficits"], ["stock_movements", "stock_batches", "products"]),
    outstandingBackorders: (productIds?: readonly string[] | null) =>
      key(["outstandingBackorders", productIds && productIds.length > 0 ? productIds.join(",") : "all"], [
        "stock_movements",
        "products",
      ]),
  },
  stockAudits: {
    all: () => key(["stock_audits"], ["stock_audits"]),
  },
  stockAdjustments: {
    list: (range: KeyRange | null | undefined, flag: unknown) =>
      key(["stockAdjustmentsLedger", ...rangeParts(range), Boolean(flag)], ["stock_movements"]),
  },
  stockMovements: {
    list: (range: KeyRange | null | undefined, flag: unknown) =>
      key(["stockMovementsLedger", ...rangeParts(range), Boolean(flag)], ["stock_movements"]),
  },
  sales: {
    recent: (userId: string | null | undefined, range: KeyRange | null | undefined) =>
      key(["recentSales", userId ?? null, ...rangeParts(range)], ["sales", "returns", "sale_items", "sale_services", "stock_movements"]),
    record: (id: string) => key(["saleRecord", id], ["sales", "customers", "users", "sale_items", "sale_services"]),
    recentlySoldIds: () => key(["recentlySoldIds"], ["sale_items"]),
    commonlySoldIds: () => key(["commonlySoldIds"], ["sale_items"]),
    saleItems: (id: string) => key(["saleItems", id], ["sale_items"]),
    transactionDetails: (id: string) =>
      key(["transactionDetails", id], ["sale_items", "returns", "return_items", "sale_services", "return_services", "stock_movements"]),
    fastMovers: () => key(["fastMovers"], ["sales", "sale_items", "products"]),
  },
  purchaseOrders: {
    all: (filter: unknown) => key(["purchase_orders", filter], ["purchase_orders"]),
    detail: (id: string) => key(["purchase_order_details", id], ["purchase_orders", "purchase_order_items"]),
    detailItems: (id: string) => key(["purchase_order_detail_items", id], ["purchase_order_items"]),
    droppedReceiptSignal: (id: string) => key(["purchase_order_dropped_receipt", id], ["purchase_order_items"]),
  },
  requestedProducts: {
    all: () => key(["requested_products"], ["requested_products"]),
  },
  suppliers: {
    all: () => key(["suppliers"], ["suppliers"]),
  },
  procurement: {
    suppliersForPO: () => key(["procurementSuppliersForPO"], ["suppliers"]),
    productsForPO: () => key(["procurementProductsForPO"], ["products", "stock_batches"]),
  },
  customers: {
    all: () => key(["customers"], ["customers", "sales", "returns"]),
    transactions: (id: string, range: KeyRange | null | undefined) =>
      key(["customerTransactions", id, ...rangeParts(range)], ["sales", "sale_items", "sale_services", "customers", "products"]),
    retention: () => key(["customerRetention"], ["sales", "returns"]),
    posList: () => key(["posCustomers"], ["customers"]),
    byId: (id: string) => key(["customerById", id], ["customers"]),
  },
  reseller: {
    commissionList: () => key(["resellerCommission", "list"], ["sales", "customers"]),
    commissionPendingTotal: () => key(["resellerCommission", "pendingTotal"], ["sales"]),
  },
  expenses: {
    all: () => key(["expenses"], ["expenses"]),
    page: (
      first?: string | null,
      second?: unknown,
      third?: string | null,
      fourth?: string | null,
      fifth?: string | null,
      sixth?: string | null,
    ) => key(["expenses", "page", first ?? "all", second ?? null, third ?? "", fourth ?? "All", fifth ?? "", sixth ?? ""], ["expenses"]),
    lifetimeTotal: (filter?: string | null) => key(["expenses", "lifetimeTotal", filter ?? "all"], ["expenses"]),
    monthStats: (filter: string | null | undefined, firstPeriod: unknown, secondPeriod: unknown) =>
      key(["expenses", "monthStats", filter ?? "all", firstPeriod, secondPeriod], ["expenses"]),
  },
  prescriptions: {
    all: () => key(["prescriptions"], ["prescriptions"]),
    detailItems: (id: string) => key(["prescription_detail_items", id], ["prescription_items"]),
    /** The queue: every prescription with its items, so a change to either refreshes it. */
    queue: () => key(["prescriptions", "queue"], ["prescriptions", "prescription_items"]),
  },
  heldTransactions: {
    all: () => key(["held_transactions"], ["held_transactions"]),
    count: () => key(["heldTransactionsCount"], ["held_transactions"]),
  },
  onlineOrders: {
    all: () => key(["online_orders"], []),
  },
  paymentAccounts: {
    all: (filter: unknown) => key(["paymentAccounts", filter], ["payment_accounts"]),
  },
  staff: {
    count: () => key(["staffCount"], ["users"]),
    users: (storeId?: string | null) => key(["users", storeId ?? "all"], ["users", "permission_groups"]),
    deleted: (storeId?: string | null) => key(["users", "deleted", storeId ?? "all"], ["users", "permission_groups"]),
  },
  sync: {
    queueCount: () => key(["syncQueueCount"], ["_sync_queue"]),
    queueBreakdown: () => key(["syncQueueBreakdown"], ["_sync_queue"]),
    peerFreshness: () => key(["syncPeerFreshness"], []),
    /** Read again on every mount and on request, never on a table announcement. */
    deviceDiagnostics: () => key(["device-diagnostics"], []),
  },
  stores: {
    profile: (id: string | null) => key(["storeProfile", id], ["stores"]),
    all: (id: string | null) => key(["allStores", id], ["stores"]),
  },
  broadcasts: {
    all: (storeId: string | null) => key(["broadcasts", storeId], []),
  },
  notifications: {
    all: (storeId: string | null) => key(["cloudNotifications", storeId], []),
  },
  loyalty: {
    tiers: () => key(["loyalty_tiers"], ["loyalty_tiers"]),
    redemptionOptions: () => key(["loyalty_redemption_options"], ["loyalty_redemption_options"]),
    customerLedger: (customerId: string) => key(["loyalty_transactions", customerId], ["loyalty_transactions"]),
  },
  pos: {
    products: () => key(["posProducts"], ["products", "categories", "stock_batches"]),
  },
  setup: {
    totalRecordCount: () => key(["setupData", "totalRecordCount"], ["products", "sales"]),
  },
  dashboard: {
    overview: (userFilter: unknown) =>
      key(["dashboardOverviewData", userFilter, getLocalTodayDate()], [
        "sales",
        "returns",
        "stock_movements",
        "purchase_orders",
        "expenses",
        "prescriptions",
        "products",
      ]),
  },
  bi: {
    metrics: (start: unknown, previousStart: unknown, staffId: unknown, paymentMethod: unknown, end: unknown) =>
      key(["biMetrics", start, previousStart, staffId, paymentMethod, end], [
        "sales",
        "sale_items",
        "returns",
        "return_items",
        "expenses",
        "customers",
        "stock_batches",
        "stock_movements",
        "products",
        "categories",
        "users",
      ]),
    purchasePatterns: (start: unknown, staffId: unknown, paymentMethod: unknown) =>
      key(["purchasePatterns", start, staffId, paymentMethod], ["sales", "sale_items", "products", "categories"]),
    monthlySales: (start: unknown, staffId: unknown, paymentMethod: unknown, end: unknown) =>
      key(["advancedMonthlySalesData", start, staffId, paymentMethod, end], ["sales", "sale_items", "returns", "return_items", "stock_movements", "expenses"]),
  },
  reports: {
    rows: (reportId: string, from: unknown, to: unknown, staffId: unknown, paymentMethod: unknown, uppercase: boolean) =>
      key(["reportRows", reportId, from, to, staffId, paymentMethod, uppercase], [
        "sales",
        "sale_items",
        "returns",
        "return_items",
        "stock_movements",
        "stock_batches",
        "products",
        "categories",
        "customers",
        "users",
        "expenses",
        "stores",
      ]),
  },
  dailyClose: {
    data: (date: string) => key(["dailyCloseData", date], ["sales", "sale_items", "returns", "return_items"]),
    cashExpenses: (date: string) => key(["dailyCloseCashExpenses", date], ["expenses"]),
    dayExpenses: (date: string) => key(["dailyCloseDayExpenses", date], ["expenses"]),
  },
  activityLog: {
    list: (filtersJson: string) => key(["activityLog", filtersJson], ["audit_logs"]),
    actions: (userId?: string | null) => key(["activityLogActions", userId ?? "all"], ["audit_logs"]),
    users: (userId?: string | null) => key(["activityLogUsers", userId ?? "all"], ["audit_logs", "users"]),
  },
  account: {
    currentUser: () => key(["currentUser"], []),
    sessions: () => key(["accountSessions"], []),
  },
  fleet: {
    stats: () => key(["fleetStats"], []),
    stores: () => key(["fleetStores"], []),
    widgetSnapshot: () => key(["widgetSnapshot"], []),
  },
  accountManager: {
    show: () => key(["accountManager"], []),
  },
  services: {
    all: () => key(["services"], ["services"]),
    list: () => key(["services", "list"], ["services"]),
    detail: (id: string) => key(["services", "detail", id], ["services"]),
  },
} as const;
