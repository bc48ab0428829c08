"use client";

/** The administrators' Action Center: what needs attention, as a strip of cards that scrolls itself. */
import { useQuery } from "@tanstack/react-query";
import {
  AlertTriangleIcon,
  BellIcon,
  CalendarClockIcon,
  CloudOffIcon,
  DownloadIcon,
  PackageMinusIcon,
  PackageXIcon,
  RefreshCwIcon,
  SmartphoneIcon,
  StoreIcon,
  TruckIcon,
  UsersIcon,
  type LucideIcon,
} from "lucide-react";
import { useRouter } from "next/navigation";
import { useEffect, useRef, useState } from "react";
import { cn } from "@/foundation/format/cn";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { requestPinWidget } from "@/foundation/host/app-commands";
import { hostOsName, isDesktopHost } from "@/foundation/host/bridge";
import { queryKeys } from "@/foundation/query/query-keys";
import { readRaw, writeRaw } from "@/foundation/storage/browser-storage";
import { STORAGE_KEYS } from "@/foundation/storage/keys";
import { Badge } from "@/foundation/ui";
import { getStaffCount, getSyncQueueCount, useAuth, useStore } from "@/identity";
import { isStandalonePwa } from "@/settings/standalone";
import { getOversoldAlerts, useOutstandingBackorders } from "@/stock";
import type { StockBatchFigures } from "@/stock/use-stock-batch-stats";
import { collectAlerts, type ActionAlert, type AlertKind, type AlertPriority } from "./action-alerts";

const SCROLL_EVERY_MS = 5000;
const PENDING_POLL_MS = 30_000;

const ICONS: Record<AlertKind, LucideIcon> = {
  cloud: CloudOffIcon,
  staff: UsersIcon,
  store: StoreIcon,
  expiry: CalendarClockIcon,
  stock: PackageMinusIcon,
  oversold: PackageXIcon,
  owed: TruckIcon,
  widget: SmartphoneIcon,
  app: DownloadIcon,
  sync: RefreshCwIcon,
};

const TINTS: Record<AlertPriority, string> = {
  critical: "border-destructive/50 bg-destructive/10",
  warning: "border-orange-500/50 bg-orange-500/10",
  info: "border-blue-500/50 bg-blue-500/10",
  success: "border-green-600/50 bg-green-600/10",
};

/** The alerts for an administrator; for anybody else none, and nothing is read. */
function useActionAlerts(stats: StockBatchFigures, enabled: boolean): { alerts: ActionAlert[]; dismissWidget: () => void } {
  const { user, isCloudLinked } = useAuth();
  const { storeProfile } = useStore();
  const live = useHydrated();
  const [widgetDismissed, setWidgetDismissed] = useState(() => readRaw(STORAGE_KEYS.widgetPromptDismissed) === "1");
  const staff = useQuery({ ...queryKeys.staff.count(), queryFn: getStaffCount, enabled });
  const pending = useQuery({ ...queryKeys.sync.queueCount(), queryFn: getSyncQueueCount, enabled, refetchInterval: PENDING_POLL_MS });
  const oversold = useQuery({ ...queryKeys.stockBatches.oversoldAlerts(), queryFn: getOversoldAlerts, enabled });
  const owed = useOutstandingBackorders(null, { enabled });
  if (!enabled) return { alerts: [], dismissWidget: () => undefined };
  const alerts = collectAlerts({
    cloudLinked: isCloudLinked,
    staffCount: staff.data ?? 1,
    profile: storeProfile,
    expiringSoon: stats.expiringSoonCount,
    lowStock: stats.lowStockCount,
    oversold: { count: oversold.data?.length ?? 0, firstName: oversold.data?.[0]?.product ?? null },
    owed: { count: owed.length, firstName: owed[0]?.productName ?? null },
    missingExpiry: stats.missingExpiryCount,
    widgetPrompt: live && hostOsName() === "android" && !widgetDismissed,
    getTheApp: user?.role === "store_owner" && !isDesktopHost() && !isStandalonePwa(),
    pendingChanges: pending.data ?? 0,
  });
  const dismissWidget = () => {
    void requestPinWidget().catch((error: unknown) => console.error("Failed to request the widget", error));
    writeRaw(STORAGE_KEYS.widgetPromptDismissed, "1");
    setWidgetDismissed(true);
  };
  return { alerts, dismissWidget };
}

/** Scrolls the strip by 85 % of its width every 5 s, back to the start at the end; paused while touched or hovered. */
function useAutoScroll(count: number) {
  const strip = useRef<HTMLDivElement>(null);
  const paused = useRef(false);
  useEffect(() => {
    if (count <= 1) return;
    const timer = setInterval(() => {
      const element = strip.current;
      if (!element || paused.current || document.hidden) return;
      const next = element.scrollLeft + element.clientWidth * 0.85;
      const end = element.scrollWidth - element.clientWidth;
      element.scrollTo({ left: element.scrollLeft >= end - 10 ? 0 : Math.min(next, end), behavior: "smooth" });
    }, SCROLL_EVERY_MS);
    return () => clearInterval(timer);
  }, [count]);
  const pause = (value: boolean) => () => {
    paused.current = value;
  };
  return { strip, handlers: { onMouseEnter: pause(true), onMouseLeave: pause(false), onTouchStart: pause(true), onTouchEnd: pause(false) } };
}

export function ActionCenter({ stats }: { stats: StockBatchFigures }) {
  const router = useRouter();
  const { isAdmin } = useAuth();
  const { alerts, dismissWidget } = useActionAlerts(stats, isAdmin);
  const { strip, handlers } = useAutoScroll(alerts.length);
  if (!isAdmin || alerts.length === 0) return null;

  return (
    <section aria-labelledby="action-center-heading" className="grid gap-3" data-slot="action-center">
      <div className="flex items-center gap-2">
        <BellIcon aria-hidden className="size-4" />
        <h2 id="action-center-heading" className="font-semibold">
          Action Center
        </h2>
        <Badge variant="secondary">{alerts.length} Items</Badge>
      </div>
      <div ref={strip} {...handlers} className="grid grid-flow-col grid-rows-2 gap-3 overflow-x-auto pb-1 [grid-auto-columns:calc(50%-0.375rem)] xl:[grid-auto-columns:calc(25%-0.5625rem)]">
        {alerts.map((alert) => {
          const Icon = ICONS[alert.kind];
          return (
            <button
              key={alert.id}
              type="button"
              data-alert={alert.id}
              onClick={() => (alert.id === "add-widget" ? dismissWidget() : alert.href && router.push(alert.href))}
              className={cn("relative flex h-20 flex-col items-start justify-center gap-0.5 overflow-hidden rounded-lg border px-3 text-left", TINTS[alert.priority])}
            >
              <span className="flex items-center gap-1.5 text-sm font-semibold">
                <AlertTriangleIcon aria-hidden className="size-3.5 shrink-0" />
                <span className="line-clamp-2 sm:line-clamp-1">{alert.title}</span>
              </span>
              <span className="hidden text-xs text-foreground/80 sm:block">{alert.description}</span>
              <Icon aria-hidden className="absolute -right-2 -bottom-2 size-14 opacity-10" />
            </button>
          );
        })}
      </div>
    </section>
  );
}
