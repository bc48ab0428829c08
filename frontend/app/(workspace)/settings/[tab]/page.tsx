import { SettingsPage } from "@/settings/settings-page";
import { SETTINGS_ROUTE_KEYS } from "@/settings/settings-tabs";

export const dynamicParams = false;

export function generateStaticParams() {
  return SETTINGS_ROUTE_KEYS.map((tab) => ({ tab }));
}

export default async function SettingsTabPage({ params }: { params: Promise<{ tab: string }> }) {
  const { tab } = await params;
  return <SettingsPage tab={tab} />;
}
