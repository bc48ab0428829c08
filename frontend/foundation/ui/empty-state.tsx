import { InboxIcon, type LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "../format/cn";
import { Button } from "./button";

export interface EmptyStateAction {
  label: string;
  href?: string;
  onClick?: () => void;
  icon?: LucideIcon;
}

export interface EmptyStateProps {
  icon?: LucideIcon;
  title: ReactNode;
  description?: ReactNode;
  action?: EmptyStateAction;
  className?: string;
}

export function EmptyState({ icon: Icon = InboxIcon, title, description, action, className }: EmptyStateProps) {
  const ActionIcon = action?.icon;
  const actionContent = action && (
    <>
      {ActionIcon && <ActionIcon />}
      {action.label}
    </>
  );
  return (
    <div data-slot="empty-state" className={cn("flex flex-col items-center justify-center gap-2 px-4 py-10 text-center", className)}>
      <Icon className="size-11 text-muted-foreground/50" aria-hidden />
      <p className="font-medium">{title}</p>
      {description && <p className="max-w-[320px] text-sm text-muted-foreground">{description}</p>}
      {action &&
        (action.href ? (
          <Button asChild size="sm" className="mt-2">
            <a href={action.href}>{actionContent}</a>
          </Button>
        ) : (
          <Button size="sm" className="mt-2" onClick={action.onClick}>
            {actionContent}
          </Button>
        ))}
    </div>
  );
}
