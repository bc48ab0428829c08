import { InspectPage } from "@/settings/inspect-page";

export default function Page() {
  return <InspectPage />;
}
