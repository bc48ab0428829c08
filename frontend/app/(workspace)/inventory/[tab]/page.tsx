import { ServicesTab } from "@/catalog/services-tab";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

const TABS = [
  "overview",
  "catalog",
  "services",
  "batches",
  "ledger",
  "adjustments",
  "audits",
];

export const dynamicParams = false;

export function generateStaticParams() {
  return TABS.map((tab) => ({ tab }));
}

export default async function InventoryTabPage({ params }: { params: Promise<{ tab: string }> }) {
  const { tab } = await params;
  if (tab === "services") return <ServicesTab />;
  return <PageSkeleton layout="tabbed-table" />;
}
