"use client";

/** The narrow-screen bar: four places, the raised POS button and the "More" drawer. */
import { EllipsisIcon, HomeIcon, ShoppingCartIcon, UsersIcon } from "lucide-react";
import Link from "next/link";
import type { ReactNode } from "react";
import { cn } from "@/foundation/format/cn";
import { Drawer, DrawerContent, DrawerDescription, DrawerTitle } from "@/foundation/ui/drawer";
import { navIcon } from "./nav-icons";
import { isActivePath, isMoreActive, moreDrawerItems, type NavAccess } from "./navigation-items";

interface BottomBarProps {
  pathname: string;
  access: NavAccess;
  moreOpen: boolean;
  onMoreOpenChange(open: boolean): void;
  /** The account actions and the sync indicator under the drawer's items. */
  drawerFooter?: ReactNode;
}

function BarLink({ href, label, icon: Icon, active }: { href: string; label: string; icon: typeof HomeIcon; active: boolean }) {
  return (
    <Link
      href={href}
      aria-current={active ? "page" : undefined}
      className={cn("flex flex-1 flex-col items-center gap-0.5 py-2 text-xs font-medium text-muted-foreground", active && "text-primary")}
    >
      <Icon className="size-5" aria-hidden="true" />
      {label}
    </Link>
  );
}

export function BottomBar({ pathname, access, moreOpen, onMoreOpenChange, drawerFooter }: BottomBarProps) {
  const InventoryIcon = navIcon("/inventory", access.storeType);
  return (
    <>
      <nav
        data-slot="bottom-bar"
        aria-label="Main navigation"
        className="fixed inset-x-0 bottom-0 z-40 flex items-end border-t bg-background pb-[var(--host-inset-bottom,env(safe-area-inset-bottom))] lg:hidden"
      >
        <BarLink href="/dashboard" label="Home" icon={HomeIcon} active={isActivePath(pathname, "/dashboard")} />
        <BarLink href="/inventory" label="Inventory" icon={InventoryIcon} active={isActivePath(pathname, "/inventory")} />
        <div className="flex flex-1 justify-center">
          <Link
            href="/pos"
            aria-label="Point of Sale"
            aria-current={isActivePath(pathname, "/pos") ? "page" : undefined}
            className="-mt-6 mb-1 flex size-14 items-center justify-center rounded-full bg-primary text-primary-foreground shadow-lg"
          >
            <ShoppingCartIcon className="size-6" aria-hidden="true" />
          </Link>
        </div>
        <BarLink href="/customers" label="Customers" icon={UsersIcon} active={isActivePath(pathname, "/customers")} />
        <button
          type="button"
          aria-haspopup="dialog"
          aria-expanded={moreOpen}
          onClick={() => onMoreOpenChange(true)}
          className={cn("flex flex-1 flex-col items-center gap-0.5 py-2 text-xs font-medium text-muted-foreground", isMoreActive(pathname) && "text-primary")}
        >
          <EllipsisIcon className="size-5" aria-hidden="true" />
          More
        </button>
      </nav>
      <Drawer open={moreOpen} onOpenChange={onMoreOpenChange} shouldScaleBackground={false}>
        <DrawerContent data-slot="more-drawer">
          <DrawerTitle className="px-4 pt-3 text-base font-semibold">More</DrawerTitle>
          <DrawerDescription className="sr-only">More places in the app</DrawerDescription>
          <nav aria-label="More" className="flex flex-col gap-1 p-3">
            {moreDrawerItems(access).map((item) => {
              const Icon = navIcon(item.href, access.storeType);
              const active = isActivePath(pathname, item.href);
              return (
                <Link
                  key={item.href}
                  href={item.href}
                  onClick={() => onMoreOpenChange(false)}
                  aria-current={active ? "page" : undefined}
                  className={cn("flex h-11 items-center gap-3 rounded-md px-3 text-sm font-medium hover:bg-accent", active && "bg-accent text-accent-foreground")}
                >
                  <Icon className="size-5" aria-hidden="true" />
                  {item.name}
                </Link>
              );
            })}
          </nav>
          {drawerFooter}
        </DrawerContent>
      </Drawer>
    </>
  );
}
