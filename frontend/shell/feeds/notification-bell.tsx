"use client";

/** The header's bell: the non-urgent broadcasts and the account's notifications, read on choosing. */
import { BellIcon } from "lucide-react";
import { useRouter } from "next/navigation";
import { useState } from "react";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { Drawer, DrawerContent, DrawerDescription, DrawerTitle } from "@/foundation/ui/drawer";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuSeparator, DropdownMenuTrigger } from "@/foundation/ui/dropdown-menu";
import { useIsTouchDevice } from "@/foundation/ui/use-media-query";
import { addReadBroadcastId, type BellEntry } from "./broadcasts";
import { classifyCloudLink, openOutside } from "./cloud-links";
import { EntryDetailDialog } from "./entry-detail-dialog";
import { markNotificationRead } from "./notifications";
import { useOnlineOrdersDialog } from "./online-orders-store";

interface NotificationBellProps {
  storeId: string | null;
  entries: BellEntry[];
  /** Called with the store's new read list after a broadcast entry is read. */
  onBroadcastRead(ids: string[]): void;
}

export const bellLabel = (unread: number) => (unread > 0 ? `Notifications, ${unread} unread` : "Notifications");

const opensOnlineOrders = (entry: BellEntry) => entry.type === "online_order" || entry.title.includes("Online Order");

function EntryText({ entry }: { entry: BellEntry }) {
  return (
    <span className="flex min-w-0 flex-col gap-0.5 text-left">
      <span className="flex items-center justify-between gap-2">
        <span className={cn("truncate text-sm", !entry.isRead && "font-semibold")}>{entry.title}</span>
        <span className="shrink-0 text-xs">{entry.time}</span>
      </span>
      <span className="line-clamp-2 text-xs">{entry.description}</span>
    </span>
  );
}

export function NotificationBell({ storeId, entries, onBroadcastRead }: NotificationBellProps) {
  const router = useRouter();
  const isTouch = useIsTouchDevice();
  const [open, setOpen] = useState(false);
  const [detail, setDetail] = useState<BellEntry | null>(null);
  const unread = entries.filter((entry) => !entry.isRead).length;

  const choose = (entry: BellEntry) => {
    if (entry.category === "broadcast") {
      if (storeId) {
        try {
          onBroadcastRead(addReadBroadcastId(storeId, entry.id));
        } catch (error) {
          console.error("Failed to persist read broadcast id", error);
        }
      }
    } else if (!entry.isRead) {
      void markNotificationRead(storeId, entry.id);
    }
    setOpen(false);
    if (opensOnlineOrders(entry)) return useOnlineOrdersDialog.getState().onOpen();
    if (entry.link) {
      const link = classifyCloudLink(entry.link);
      if (link.kind === "route") return router.push(link.href);
      if (link.kind === "external") return void openOutside(link.href);
    }
    setDetail(entry);
  };

  const trigger = (
    <Button variant="ghost" size="icon" aria-label={bellLabel(unread)} className="relative" onClick={isTouch ? () => setOpen(true) : undefined}>
      <BellIcon aria-hidden="true" className="size-5" />
      {unread > 0 && (
        <span aria-hidden="true" className="absolute -top-0.5 -right-0.5 flex min-w-4 items-center justify-center rounded-full bg-red-700 px-1 text-[10px] font-bold text-white">
          {unread}
        </span>
      )}
    </Button>
  );
  const empty = <p className="px-3 py-6 text-center text-sm text-muted-foreground">No notifications</p>;

  return (
    <>
      {isTouch ? (
        <>
          {trigger}
          <Drawer open={open} onOpenChange={setOpen}>
            <DrawerContent data-slot="notifications-drawer">
              <DrawerTitle className="px-4 pt-3 text-base font-semibold">Notifications</DrawerTitle>
              <DrawerDescription className="sr-only">Announcements and alerts for this store</DrawerDescription>
              <ul className="flex max-h-[60vh] flex-col gap-1 overflow-y-auto p-3">
                {entries.length === 0 && <li>{empty}</li>}
                {entries.map((entry) => (
                  <li key={entry.id}>
                    <button type="button" onClick={() => choose(entry)} className={cn("w-full rounded-md p-2 hover:bg-accent", !entry.isRead && "bg-accent/60")}>
                      <EntryText entry={entry} />
                    </button>
                  </li>
                ))}
              </ul>
            </DrawerContent>
          </Drawer>
        </>
      ) : (
        <DropdownMenu open={open} onOpenChange={setOpen}>
          <DropdownMenuTrigger asChild>{trigger}</DropdownMenuTrigger>
          <DropdownMenuContent align="end" className="w-80">
            <DropdownMenuLabel>Notifications</DropdownMenuLabel>
            <DropdownMenuSeparator />
            {entries.length === 0 && empty}
            <div className="max-h-96 overflow-y-auto">
              {entries.map((entry) => (
                <DropdownMenuItem key={entry.id} onSelect={() => choose(entry)} className={cn("items-start", !entry.isRead && "bg-accent/60")}>
                  <EntryText entry={entry} />
                </DropdownMenuItem>
              ))}
            </div>
          </DropdownMenuContent>
        </DropdownMenu>
      )}
      <EntryDetailDialog entry={detail} onClose={() => setDetail(null)} />
    </>
  );
}
