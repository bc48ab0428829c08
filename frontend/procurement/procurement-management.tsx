"use client";

/**
 * The procurement screen: purchase orders, what customers asked for and, for users who may see
 * suppliers, the supplier directory. Each tab has its own address.
 */
import { useRouter } from "next/navigation";
import { ResponsiveTabLabel, Tabs, TabsContent, TabsList, TabsTrigger } from "@/foundation/ui";
import { useHasPermission } from "@/identity";
import { OrdersTab } from "./orders/orders-tab";
import { RequestedProductsTab } from "./requested-products-tab";
import { VendorsTab } from "./vendors/vendors-tab";

export type ProcurementTab = "orders" | "requests" | "suppliers";

const ADDRESSES: Record<ProcurementTab, string> = {
  orders: "/procurement",
  requests: "/procurement/requests",
  suppliers: "/procurement/vendors",
};

export function ProcurementManagement({ initialTab = "orders" }: { initialTab?: ProcurementTab }) {
  const router = useRouter();
  const seesSuppliers = useHasPermission("view_suppliers");
  const tab = initialTab === "suppliers" && !seesSuppliers ? "orders" : initialTab;
  return (
    <div className="grid gap-4 p-4 md:p-6">
      <Tabs value={tab} onValueChange={(value) => router.push(ADDRESSES[value as ProcurementTab])}>
        <TabsList aria-label="Procurement sections">
          <TabsTrigger value="orders">
            <ResponsiveTabLabel long="Purchase Orders" short="Orders" />
          </TabsTrigger>
          <TabsTrigger value="requests">
            <ResponsiveTabLabel long="Requested Products" short="Requests" />
          </TabsTrigger>
          {seesSuppliers && <TabsTrigger value="suppliers">Vendors</TabsTrigger>}
        </TabsList>
        <TabsContent value="orders">{tab === "orders" && <OrdersTab />}</TabsContent>
        <TabsContent value="requests">{tab === "requests" && <RequestedProductsTab />}</TabsContent>
        {seesSuppliers && <TabsContent value="suppliers">{tab === "suppliers" && <VendorsTab />}</TabsContent>}
      </Tabs>
    </div>
  );
}
