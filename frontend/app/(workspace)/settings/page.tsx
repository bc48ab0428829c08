import { PageSkeleton } from "@/foundation/frame/page-skeleton";

export default function SettingsPage() {
  return <PageSkeleton layout="settings" />;
}
