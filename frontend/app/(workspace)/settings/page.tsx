import { SettingsPage } from "@/settings/settings-page";

export default function SettingsIndexPage() {
  return <SettingsPage isIndex />;
}
