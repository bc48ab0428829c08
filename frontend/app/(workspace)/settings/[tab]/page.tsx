import { CategorySettingsSection, UnitSettingsSection } from "@/catalog/settings-sections";
import { PageSkeleton } from "@/foundation/frame/page-skeleton";

const TABS = [
  "account",
  "alerts",
  "appearance",
  "branches",
  "business-info",
  "categories",
  "cloud",
  "danger-zone",
  "data",
  "diagnostics",
  "general",
  "notifications",
  "payment-methods",
  "personal-info",
  "product-units",
  "receipt-settings",
  "register-configs",
  "roles",
  "security",
  "staff",
  "store",
  "system",
];

export const dynamicParams = false;

export function generateStaticParams() {
  return TABS.map((tab) => ({ tab }));
}

export default async function SettingsTabPage({ params }: { params: Promise<{ tab: string }> }) {
  const { tab } = await params;
  if (tab === "categories") return <CategorySettingsSection />;
  if (tab === "product-units") return <UnitSettingsSection />;
  return <PageSkeleton layout="settings" />;
}
