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

export default function SettingsTabPage() {
  return <PageSkeleton layout="settings" />;
}
