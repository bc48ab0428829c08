import { HelpPage } from "@/shell/help-page";

export default function Help() {
  return <HelpPage />;
}
