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

export default function InventoryTabPage() {
  return <PageSkeleton layout="tabbed-table" />;
}
