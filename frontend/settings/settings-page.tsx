"use client";

/**
 * The settings area: at `/settings` and at `/settings/<key>` for each tab. A wide window shows the
 * tab sidebar beside the active tab; a narrow one shows the index cards at `/settings` and one tab
 * with a back button elsewhere.
 */
import { ArrowLeftIcon, ChevronRightIcon } from "lucide-react";
import Link from "next/link";
import { useLayoutEffect, useRef } from "react";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { UserProfileBadge } from "@/shell/user-profile-badge";
import { CloudLinkDialog } from "@/sync/account";
import { headerTitleOf, mayShowTabContent, settingsPathOf, visibleTabGroups } from "./settings-tabs";
import { TAB_CONTENTS } from "./tab-contents";
import { TAB_ICONS } from "./tab-icons";
import { SettingsProvider, useSettings } from "./use-settings";

export interface SettingsPageProps {
  /** The route's key: a tab key or an alias; none on the index. */
  tab?: string;
  isIndex?: boolean;
}

export function SettingsPage({ tab, isIndex = false }: SettingsPageProps) {
  return (
    <SettingsProvider routeKey={isIndex ? null : (tab ?? null)}>
      <div data-slot="settings-page" className="flex h-[calc(100dvh-var(--host-inset-top,0px))] min-h-0 flex-col">
        <SettingsLayout isIndex={isIndex} />
        <SettingsCloudLink />
      </div>
    </SettingsProvider>
  );
}

function SettingsLayout({ isIndex }: { isIndex: boolean }) {
  const { isDesktop } = useSettings();
  return isIndex && !isDesktop ? <SettingsIndex /> : <TabbedSettings />;
}

function BackLink({ href, label }: { href: string; label: string }) {
  return (
    <Button asChild variant="ghost" size="icon">
      <Link href={href} aria-label={label} title={label}>
        <ArrowLeftIcon aria-hidden="true" />
      </Link>
    </Button>
  );
}

function SettingsIndex() {
  const { tabAccess } = useSettings();
  return (
    <div data-slot="settings-index" className="flex min-h-0 flex-1 flex-col overflow-y-auto">
      <header className="flex items-center gap-2 border-b px-4 py-3">
        <BackLink href="/dashboard" label="Back to dashboard" />
        <h1 className="text-lg font-semibold">Settings</h1>
      </header>
      <nav aria-label="Settings" className="flex flex-col gap-6 p-4 pb-24">
        {visibleTabGroups(tabAccess).map((group) => (
          <section key={group.heading ?? "general"} className="flex flex-col gap-2">
            {group.heading && <h2 className="px-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase">{group.heading}</h2>}
            <ul className="flex flex-col gap-2">
              {group.tabs.map((tab) => {
                const Icon = TAB_ICONS[tab.key];
                return (
                  <li key={tab.key}>
                    <Link
                      href={`/settings/${tab.key}`}
                      data-slot="settings-index-card"
                      className="flex items-center gap-3 rounded-xl border bg-card p-4 text-card-foreground shadow-xs hover:bg-accent"
                    >
                      <Icon aria-hidden="true" className="size-5 shrink-0 text-primary" />
                      <span className="flex min-w-0 flex-1 flex-col">
                        <span className="text-sm font-semibold">{tab.cardTitle}</span>
                        <span className="text-sm text-muted-foreground">{tab.cardDescription}</span>
                      </span>
                      <ChevronRightIcon aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />
                    </Link>
                  </li>
                );
              })}
            </ul>
          </section>
        ))}
      </nav>
    </div>
  );
}

// Shared by every instance of the page for the window's life: a tab change mounts the page anew.
let sidebarScrollTop = 0;

function SettingsSidebar() {
  const { tabAccess, activeTab, handleTabChange } = useSettings();
  const scroller = useRef<HTMLElement>(null);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    element.scrollTop = sidebarScrollTop;
    element.querySelector<HTMLElement>("[aria-current=page]")?.scrollIntoView({ block: "nearest", behavior: "instant" });
  }, [activeTab]);

  return (
    <nav
      ref={scroller}
      aria-label="Settings"
      data-slot="settings-sidebar"
      onScroll={(event) => (sidebarScrollTop = event.currentTarget.scrollTop)}
      className="hidden w-56 shrink-0 flex-col gap-4 overflow-y-auto border-r bg-sidebar p-3 md:flex"
    >
      {visibleTabGroups(tabAccess).map((group) => (
        <section key={group.heading ?? "general"} className="flex flex-col gap-1">
          {group.heading && <h2 className="px-2 pt-2 text-xs font-semibold tracking-wide text-muted-foreground uppercase">{group.heading}</h2>}
          {group.tabs.map((tab) => {
            const Icon = TAB_ICONS[tab.key];
            const active = tab.key === activeTab;
            return (
              <a
                key={tab.key}
                href={settingsPathOf(tab.key)}
                aria-current={active ? "page" : undefined}
                onClick={(event) => {
                  event.preventDefault();
                  handleTabChange(tab.key);
                }}
                className={cn(
                  "flex items-center gap-2 rounded-md px-2 py-2 text-sm font-medium hover:bg-accent hover:text-accent-foreground",
                  active && "bg-primary/10 text-primary",
                )}
              >
                <Icon aria-hidden="true" className="size-4 shrink-0" />
                {tab.label}
              </a>
            );
          })}
        </section>
      ))}
    </nav>
  );
}

function TabbedSettings() {
  const settings = useSettings();
  const { activeTab, isDesktop, tabAccess } = settings;
  const Content = mayShowTabContent(activeTab, tabAccess) ? TAB_CONTENTS[activeTab] : undefined;
  return (
    <div data-slot="settings-tabbed" className="flex min-h-0 flex-1">
      <SettingsSidebar />
      <div className="flex min-w-0 flex-1 flex-col">
        <header data-slot="settings-header" className="flex items-center gap-2 border-b px-4 py-3 md:px-6">
          {isDesktop ? <BackLink href="/dashboard" label="Back to dashboard" /> : <BackLink href="/settings" label="Back to settings" />}
          <h1 className="flex-1 truncate text-lg font-semibold">{headerTitleOf(activeTab)}</h1>
          <div className="hidden sm:block">
            <UserProfileBadge />
          </div>
        </header>
        <div data-slot="settings-content" data-tab={activeTab} className="min-h-0 flex-1 overflow-y-auto p-4 pb-24 md:p-6">
          <div className="mx-auto flex max-w-4xl flex-col gap-6">{Content && <Content {...settings} />}</div>
        </div>
      </div>
    </div>
  );
}

function SettingsCloudLink() {
  const { isCloudLinkOpen, setIsCloudLinkOpen, syncAfterLink, handleSync } = useSettings();
  return (
    <CloudLinkDialog
      open={isCloudLinkOpen}
      onOpenChange={setIsCloudLinkOpen}
      onSuccess={() => {
        if (syncAfterLink) void handleSync(true);
      }}
    />
  );
}
