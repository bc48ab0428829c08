import {
  ActivityIcon,
  BarChart3Icon,
  ClipboardListIcon,
  HomeIcon,
  LayoutDashboardIcon,
  PackageIcon,
  PillIcon,
  ReceiptIcon,
  SettingsIcon,
  ShoppingCartIcon,
  TruckIcon,
  UsersIcon,
  WalletIcon,
  type LucideIcon,
} from "lucide-react";

const ICONS: Record<string, LucideIcon> = {
  "/dashboard": LayoutDashboardIcon,
  "/pos": ShoppingCartIcon,
  "/prescriptions": ClipboardListIcon,
  "/customers": UsersIcon,
  "/procurement": TruckIcon,
  "/expenses": WalletIcon,
  "/reports": BarChart3Icon,
  "/reports?tab=daily_close": ReceiptIcon,
  "/activity-log": ActivityIcon,
  "/settings": SettingsIcon,
};

/** The icon of a navigation item; Inventory shows a pill in pharmacies. */
export function navIcon(href: string, storeType: string): LucideIcon {
  if (href === "/inventory") return storeType === "pharmacy" ? PillIcon : PackageIcon;
  return ICONS[href] ?? HomeIcon;
}
