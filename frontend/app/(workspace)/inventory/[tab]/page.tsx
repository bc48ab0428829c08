import { StockBatchManagement, type InventoryTab } from "@/catalog/workspace/stock-batch-management";

const TABS: InventoryTab[] = ["overview", "catalog", "services", "batches", "ledger", "adjustments", "audits"];

export const dynamicParams = false;

export function generateStaticParams() {
  return TABS.map((tab) => ({ tab }));
}

export default async function InventoryTabPage({ params }: { params: Promise<{ tab: string }> }) {
  const { tab } = await params;
  return <StockBatchManagement currentTab={tab as InventoryTab} />;
}
