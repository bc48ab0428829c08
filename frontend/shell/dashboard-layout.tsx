"use client";

/**
 * The frame of every signed-in page: the route guard, sidebar, bottom bar, header, content area,
 * the lock overlay and the support-session banner.
 */
import dynamic from "next/dynamic";
import { usePathname, useRouter } from "next/navigation";
import { useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { useGuardSession } from "@/foundation/frame/guard-session";
import { useHydrated } from "@/foundation/frame/use-hydrated";
import { cn } from "@/foundation/format/cn";
import { queryClient } from "@/foundation/query/query-client";
import { useIsTouchDevice } from "@/foundation/ui/use-media-query";
import {
  isTillInspectionSession,
  useAuth,
  useAutoLockStore,
  useAutoLockTimer,
  useLockOnFreshLoad,
  useLockShortcut,
  useSessionStore,
  useStore,
  useSyncAutoLockDurationWithAccount,
  hasPermission,
  type SessionUser,
} from "@/identity";
import { usePostRestoreCloudLinkNotice } from "@/identity/lock-screen";
import { sync } from "@/sync/sync-run";
import { AccountMenu } from "./account-menu";
import { AssistantButton, AssistantPanel } from "./assistant";
import { BottomBar } from "./bottom-bar";
import { CloudBroadcastBanner, HeaderNotificationBell, OnlineOrdersDialog } from "./feeds";
import { Header } from "./header";
import { ImpersonationBanner } from "./impersonation-banner";
import { LockOverlay } from "./lock-overlay";
import { layoutVariant, type NavAccess } from "./navigation-items";
import { pageHeaderInfo } from "./page-info";
import { usePosFullscreenStore } from "./pos-fullscreen-store";
import { PullToRefreshIndicator, PullToRefreshProvider, usePullToRefresh, usePullToRefreshDispatcher } from "./pull-to-refresh";
import { Sidebar, SIDEBAR_COLLAPSED_PX, SIDEBAR_EXPANDED_PX } from "./sidebar";
import { useSidebarCollapsedPreference, useSidebarPeekPreference } from "./sidebar-preferences";
import { SyncIndicator, SyncStatusHost } from "./sync-status";
import { isTourEligible } from "./tour/tour-eligibility";
import { slideIn, useSwipeNavigation } from "./use-swipe-navigation";

const DashboardTour = dynamic(() => import("./tour/dashboard-tour"), { ssr: false });

/** Whether the tour was owed at the layout's first render after hydration. */
function useTourOwed(): boolean {
  const hydrated = useHydrated();
  const [owed, setOwed] = useState<boolean | null>(null);
  useEffect(() => {
    if (hydrated && owed === null) setOwed(isTourEligible());
  }, [hydrated, owed]);
  return owed === true;
}

export function DashboardLayout({ children }: { children: ReactNode }) {
  return (
    <PullToRefreshProvider>
      <DashboardFrame>{children}</DashboardFrame>
    </PullToRefreshProvider>
  );
}

/** Inspection first, then the sign-in page for a window without a user. */
function useRouteGuard(userId: string | null): void {
  const router = useRouter();
  const started = useSessionStore((state) => state.started);
  useEffect(() => {
    if (!started) return;
    if (isTillInspectionSession()) router.replace("/inspect");
    else if (!userId) router.push("/login");
  }, [started, userId, router]);
}

function useLayoutHooks(userId: string | null): void {
  const router = useRouter();
  useAutoLockTimer();
  useLockOnFreshLoad();
  useLockShortcut();
  useSyncAutoLockDurationWithAccount(userId);
  usePostRestoreCloudLinkNotice({ onLinkCloud: () => router.push("/settings/cloud") });
}

/** A manual sync, every cached query read again, then the page's own step. */
function useRefreshRun(): () => Promise<void> {
  const pageStep = usePullToRefreshDispatcher();
  return useCallback(async () => {
    const result = await sync();
    if (!result.success && result.error) console.warn("Sync before refresh did not run:", result.error);
    await queryClient.invalidateQueries();
    await pageStep()?.();
  }, [pageStep]);
}

function DashboardFrame({ children }: { children: ReactNode }) {
  const auth = useAuth();
  const guard = useGuardSession();
  const userId = auth.user?.id ?? null;
  useRouteGuard(userId);
  useLayoutHooks(userId);
  // Nothing of the frame shows before the user's permissions are known, or without a user.
  if (!guard.isAuthenticated || !auth.user) return null;
  return <SignedInFrame user={auth.user}>{children}</SignedInFrame>;
}

function SignedInFrame({ user, children }: { user: SessionUser; children: ReactNode }) {
  const pathname = usePathname() ?? "/";
  const router = useRouter();
  const auth = useAuth();
  const { storeType, availableStores } = useStore();
  const isLocked = useAutoLockStore((state) => state.isLocked);
  const posFullscreen = usePosFullscreenStore((state) => state.isFullscreen);
  const { collapsed: collapsedPreference, setCollapsed } = useSidebarCollapsedPreference();
  const { peekEnabled } = useSidebarPeekPreference();
  const isTouch = useIsTouchDevice();
  const [moreOpen, setMoreOpen] = useState(false);
  const [sidebarMenuOpen, setSidebarMenuOpen] = useState(false);

  const tourOwed = useTourOwed();
  const variant = layoutVariant(pathname);
  const isDefault = variant === "default";
  const refreshRun = useRefreshRun();
  const { scrollRef, pullDistance, isRefreshing, threshold } = usePullToRefresh({ onRefresh: refreshRun, disabled: !isDefault || !isTouch });

  const columnRef = useRef<HTMLDivElement>(null);
  const contentRef = useRef<HTMLDivElement>(null);
  const slideFrom = useRef<"left" | "right" | null>(null);
  useSwipeNavigation(columnRef, {
    pathname,
    enabled: isDefault,
    onSwipe: (outcome) => {
      if (outcome.kind === "openMore") return setMoreOpen(true);
      slideFrom.current = outcome.from;
      router.push(outcome.href);
    },
  });
  useEffect(() => {
    if (slideFrom.current) slideIn(contentRef.current, slideFrom.current);
    slideFrom.current = null;
  }, [pathname]);

  const access: NavAccess = { storeType, isAdmin: auth.isAdmin, canManageStockBatch: auth.canManageStockBatch };
  const isPos = variant === "pos";
  const showSidebar = variant !== "settings" && !(isPos && posFullscreen);
  const showHeader = !isPos && variant !== "settings";
  const logicallyCollapsed = isPos || collapsedPreference;
  const sidebarWidth = showSidebar ? (logicallyCollapsed ? SIDEBAR_COLLAPSED_PX : SIDEBAR_EXPANDED_PX) : 0;
  const info = pageHeaderInfo(pathname, {
    role: user.role,
    isAdmin: auth.isAdmin,
    canManageStockBatch: auth.canManageStockBatch,
    storeCount: availableStores.length,
    hasPermission: (permission) => hasPermission(user, auth.permissionGroup, permission),
  });

  return (
    <>
      {/* While locked, nothing behind the overlay can be reached by keyboard or screen reader. */}
      <div data-slot="dashboard-layout" data-variant={variant} inert={isLocked} className="flex h-dvh flex-col">
        <a
          href="#main-content"
          onClick={(event) => {
            event.preventDefault();
            document.getElementById("main-content")?.focus();
          }}
          className="sr-only z-[200] rounded-md bg-primary px-3 py-2 text-primary-foreground focus:not-sr-only focus:fixed focus:top-2 focus:left-2"
        >
          Skip to content
        </a>
        <ImpersonationBanner />
        {showSidebar && (
          <Sidebar
            pathname={pathname}
            access={access}
            collapsed={logicallyCollapsed}
            isPos={isPos}
            canPeek={!isPos && !isTouch && peekEnabled}
            holdOpen={sidebarMenuOpen}
            onToggleCollapsed={() => setCollapsed(!collapsedPreference)}
            inventoryAlertCount={0}
            footer={(narrow) => (
              <>
                <SyncIndicator collapsed={narrow} />
                <AccountMenu user={user} showName={!narrow} onOpenChange={setSidebarMenuOpen} />
              </>
            )}
          />
        )}
        <div
          ref={columnRef}
          data-slot="content-column"
          className={cn("flex min-h-0 flex-1 flex-col lg:pl-[var(--sidebar-width)]", !showHeader && "pt-[var(--host-inset-top,0px)]")}
          style={{ "--sidebar-width": `${sidebarWidth}px` } as CSSProperties}
        >
          <CloudBroadcastBanner />
          {showHeader && (
            <div className="pt-[var(--host-inset-top,0px)]">
              <Header
                pathname={pathname}
                info={info}
                firstName={user.first_name}
                hideBelowLarge={variant === "createPO"}
                tools={
                  <>
                    <AssistantButton />
                    <HeaderNotificationBell />
                  </>
                }
                accountMenu={<AccountMenu user={user} />}
                syncIndicator={<SyncIndicator isMobileHeader />}
              />
            </div>
          )}
          <main
            id="main-content"
            tabIndex={-1}
            ref={scrollRef}
            className={cn("min-h-0 flex-1 overflow-y-auto overflow-x-hidden outline-none", isDefault && "px-4 pb-24 lg:px-6 lg:pb-6")}
          >
            {isDefault && <PullToRefreshIndicator pullDistance={pullDistance} isRefreshing={isRefreshing} threshold={threshold} />}
            <div key={pathname} ref={contentRef} data-slot="page-content">
              {!isLocked && children}
            </div>
          </main>
        </div>
        {isDefault && (
          <BottomBar
            pathname={pathname}
            access={access}
            moreOpen={moreOpen}
            onMoreOpenChange={setMoreOpen}
            drawerFooter={
              <div className="flex flex-col gap-2 border-t px-3 pt-3">
                <div>
                  <SyncIndicator isMobileHeader />
                </div>
                <AccountMenu user={user} showName />
              </div>
            }
          />
        )}
      </div>
      <SyncStatusHost schedule={variant !== "settings"} />
      <OnlineOrdersDialog />
      <AssistantPanel />
      {tourOwed && !isLocked && <DashboardTour />}
      {isLocked && <LockOverlay user={user} />}
    </>
  );
}
