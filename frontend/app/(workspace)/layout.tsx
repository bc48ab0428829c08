import type { ReactNode } from "react";
import { DashboardLayout } from "@/shell/dashboard-layout";

// Every signed-in page shares this group layout: the count-session provider around the
// signed-in layout (which holds the page) and the count overlay take their places here as
// they are built.
export default function WorkspaceLayout({ children }: { children: ReactNode }) {
  return <DashboardLayout>{children}</DashboardLayout>;
}
