"use client";

/** The page header: store and clock, the page's title (or greeting) and its actions. */
import Link from "next/link";
import type { ReactNode } from "react";
import { cn } from "@/foundation/format/cn";
import { Button } from "@/foundation/ui/button";
import { Tooltip, TooltipContent, TooltipTrigger } from "@/foundation/ui/tooltip";
import { useInventoryAudit } from "@/stock/inventory-audit-context";
import { HeaderClock, useNow } from "./header-clock";
import { greetingFor, type HeaderAction, type PageHeaderInfo } from "./page-info";
import { StoreSwitcher } from "./store-switcher";

interface HeaderProps {
  pathname: string;
  info: PageHeaderInfo;
  firstName: string;
  /** Hidden below the large breakpoint (the purchase-order form). */
  hideBelowLarge: boolean;
  /** The assistant button and the notification bell. */
  tools?: ReactNode;
  /** The account menu on small screens. */
  accountMenu?: ReactNode;
  syncIndicator?: ReactNode;
}

function ActionButton({ action, variant, compact }: { action: HeaderAction; variant: "default" | "outline"; compact?: boolean }) {
  if (action.opensAudit) return <AuditButton action={action} variant={variant} compact={compact} />;
  return (
    <Button asChild variant={variant} size={compact ? "sm" : "default"}>
      <Link href={action.href} data-page-action="">
        {action.label}
      </Link>
    </Button>
  );
}

/** Opens the count screen over the page instead of navigating. */
function AuditButton({ action, variant, compact }: { action: HeaderAction; variant: "default" | "outline"; compact?: boolean }) {
  const { setIsAuditing } = useInventoryAudit();
  return (
    <Button variant={variant} size={compact ? "sm" : "default"} data-page-action="" onClick={() => setIsAuditing(true)}>
      {action.label}
    </Button>
  );
}

export function Header({ pathname, info, firstName, hideBelowLarge, tools, accountMenu, syncIndicator }: HeaderProps) {
  const now = useNow();
  const onDashboard = pathname === "/" || pathname.startsWith("/dashboard");
  const title = onDashboard ? (now ? `${greetingFor(now.getHours())} ${firstName}` : "") : info.title;

  return (
    <header data-slot="page-header" className={cn("flex flex-col gap-2 px-4 pt-4 pb-2 lg:px-6", hideBelowLarge && "max-lg:hidden")}>
      <div className="flex items-center justify-between gap-3">
        <StoreSwitcher />
        <HeaderClock now={now} />
      </div>
      <div className="flex items-center justify-between gap-3">
        {info.description && !onDashboard ? (
          <Tooltip>
            <TooltipTrigger asChild>
              <h1 tabIndex={0} className="truncate text-2xl font-bold tracking-tight">
                {title}
              </h1>
            </TooltipTrigger>
            <TooltipContent>{info.description}</TooltipContent>
          </Tooltip>
        ) : (
          <h1 className="truncate text-2xl font-bold tracking-tight">{title}</h1>
        )}
        <div data-slot="page-actions" className="flex items-center gap-2">
          {info.secondary && (
            <span className="hidden sm:inline-flex">
              <ActionButton action={info.secondary} variant="outline" />
            </span>
          )}
          {info.primary && (
            <span className="hidden sm:inline-flex">
              <ActionButton action={info.primary} variant="default" />
            </span>
          )}
          {tools}
          {accountMenu && <span className="lg:hidden">{accountMenu}</span>}
        </div>
      </div>
      {(syncIndicator || info.primary) && (
        <div className="flex items-center justify-between gap-2 sm:hidden">
          {syncIndicator}
          {info.primary && <ActionButton action={info.primary} variant="default" compact />}
        </div>
      )}
    </header>
  );
}
