"use client";

/** The large-screen sidebar: the items the user may reach, the collapse button and hover peek. */
import { PanelLeftCloseIcon, PanelLeftOpenIcon } from "lucide-react";
import Link from "next/link";
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { cn } from "@/foundation/format/cn";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/foundation/ui/tooltip";
import { InventoryBadge } from "./inventory-badge";
import { navIcon } from "./nav-icons";
import { isActivePath, sidebarItems, tourNavId, type NavAccess } from "./navigation-items";

export const SIDEBAR_EXPANDED_PX = 192;
export const SIDEBAR_COLLAPSED_PX = 68;
export const POS_COLLAPSED_MESSAGE = "The POS view is collapsed by default to maximize workspace width.";

interface SidebarProps {
  pathname: string;
  access: NavAccess;
  /** Logically collapsed: the stored preference, or always on a POS page. */
  collapsed: boolean;
  isPos: boolean;
  canPeek: boolean;
  /** Kept expanded while something in the foot (the account menu) is open. */
  holdOpen: boolean;
  onToggleCollapsed(): void;
  inventoryAlertCount: number;
  /** The foot's account menu, told whether the sidebar is drawn narrow. */
  footer?(narrow: boolean): ReactNode;
}

export function Sidebar({ pathname, access, collapsed, isPos, canPeek, holdOpen, onToggleCollapsed, inventoryAlertCount, footer }: SidebarProps) {
  const [hovered, setHovered] = useState(false);
  const peeked = collapsed && ((canPeek && hovered) || holdOpen);
  const narrow = collapsed && !peeked;

  return (
    <aside
      data-slot="sidebar"
      aria-label="Main navigation"
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      className="fixed inset-y-0 left-0 z-40 hidden flex-col border-r bg-sidebar pt-[var(--host-inset-top,0px)] text-sidebar-foreground transition-[width] duration-200 lg:flex"
      style={{ width: narrow ? SIDEBAR_COLLAPSED_PX : SIDEBAR_EXPANDED_PX }}
    >
      <nav className="flex flex-1 flex-col gap-1 overflow-y-auto p-3">
        {sidebarItems(access).map((item) => {
          const Icon = navIcon(item.href, access.storeType);
          const active = isActivePath(pathname, item.href);
          const link = (
            <Link
              id={tourNavId(item.href)}
              href={item.href}
              aria-current={active ? "page" : undefined}
              aria-label={narrow ? item.name : undefined}
              className={cn(
                "relative flex h-10 items-center gap-3 rounded-md px-3 text-sm font-medium hover:bg-sidebar-accent hover:text-sidebar-accent-foreground",
                active && "bg-sidebar-primary text-sidebar-primary-foreground hover:bg-sidebar-primary hover:text-sidebar-primary-foreground",
              )}
            >
              <Icon className="size-5 shrink-0" aria-hidden="true" />
              {!narrow && <span className="truncate">{item.name}</span>}
              {item.href === "/inventory" && <InventoryBadge count={inventoryAlertCount} collapsed={narrow} />}
            </Link>
          );
          const tip = narrow ? item.name : item.tooltip;
          if (!tip) return <div key={item.href}>{link}</div>;
          return (
            <Tooltip key={item.href}>
              <TooltipTrigger asChild>{link}</TooltipTrigger>
              <TooltipContent side="right">{tip}</TooltipContent>
            </Tooltip>
          );
        })}
      </nav>
      <div className="flex flex-col gap-2 border-t p-3">
        <button
          type="button"
          id="tour-nav-collapse"
          onClick={() => (isPos ? toast.info(POS_COLLAPSED_MESSAGE) : onToggleCollapsed())}
          aria-label={narrow ? "Pin sidebar open" : undefined}
          className="flex h-9 items-center gap-3 rounded-md px-3 text-sm text-sidebar-foreground hover:bg-sidebar-accent"
        >
          {collapsed ? <PanelLeftOpenIcon className="size-5 shrink-0" aria-hidden="true" /> : <PanelLeftCloseIcon className="size-5 shrink-0" aria-hidden="true" />}
          {!narrow && <span>{collapsed ? "Pin sidebar open" : "Collapse sidebar"}</span>}
        </button>
        {footer?.(narrow)}
      </div>
    </aside>
  );
}
